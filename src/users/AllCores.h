#pragma once
#include <cstddef>
#include <functional>

namespace users {
// Calls work(i) for every i below count, spread over all cores (Argon2id is single-threaded and
// a login or an upgrade runs several); returns once every call is done.
void forEachOnAllCores(std::size_t count, const std::function<void(std::size_t)>& work);
} // namespace users
