#pragma once
#include <QString>

// Comparison of two cell texts for the sortable report list. GUI-free for table tests.
//
// The first rule that applies to both texts decides:
//  1. both non-empty and wholly hexadecimal digits: compared as unsigned hexadecimal values
//     (for plain decimal digits this is the same order as their decimal values);
//  2. both non-empty decimal numbers ("." as decimal point), each optionally followed by one "%":
//     compared by value, so 12.5% comes after 9%;
//  3. both dates in the current locale (QLocale()): compared chronologically;
//  4. otherwise code unit by code unit, so "12 kg" comes before "9 kg".
namespace reportsort {

// Negative, zero or positive like strcmp.
int compare(const QString& a, const QString& b);

} // namespace reportsort
