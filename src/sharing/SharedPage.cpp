/*
 * Writes the HTML page of a shared recipe as Windows-1252 bytes with CR LF line ends. Names and
 * texts are HTML-escaped where they appear on the page, and percent-encoded where they go into the
 * links to the picture and the download script on the site. Ingredient lines become table rows,
 * split at '#' into name and weight. The weighing text and the notes keep their line breaks as
 * <br/>, and the first line of the notes is shown bold.
 */
#include "sharing/SharedPage.h"

#include "platform/Cp1252.h"

#include <QStringList>
#include <QUrl>

namespace sharing {

namespace {
// The box's lines; a final line break adds no empty line.
QStringList linesOf(const QString& text) {
    QString unified = text;
    // CR LF is turned into LF before splitting, so Windows line ends leave no stray CR; a lone CR
    // stays in the text.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (unified.isEmpty())
        return {};
    QStringList lines = unified.split(u'\n');
    // Example: "Mehl#500\r\nSalz#10\r\n" gives two lines, not a third empty one.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every line break of the box as "<br/>", as the box's CR LF were replaced.
QString withBreaks(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return unified.replace(u'\n', QStringLiteral("<br/>"));
}
} // namespace

// Only & < > and " are replaced, one character at a time, so nothing is escaped twice; for example
// a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
QString htmlEscaped(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Everything but unreserved ASCII is percent-encoded, non-ASCII as UTF-8, so a blank becomes %20
// and a '/' cannot split the path.
QString urlPart(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QByteArray pageBytes(const SharedRecipe& recipe, const PageLinks& links) {
    const QString& site = links.site;
    const QString name = htmlEscaped(recipe.name);
    // The recipe name here is the safe name set by prepareSharedFiles, so the picture link matches
    // the uploaded .jpg path.
    const QString nameInUrl = urlPart(recipe.name);
    const QString idInUrl = urlPart(links.uploaderId);
    QStringList page = {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang = \"de\">"),
        QString(),
        QStringLiteral("<head>"),
        QStringLiteral("  <meta charset = \"windows-1252\">"),
        QStringLiteral("  <link rel = \"stylesheet\""),
        QStringLiteral("  href = \"%1/Rezepte/rezepte.css\">").arg(site),
        QStringLiteral("</head>"),
        QString(),
        QStringLiteral("\t<body bgcolor = efefef>"),
        QStringLiteral("\t<div class=\"container\">"),
        QStringLiteral("\t<div class=\"name\">"),
        QStringLiteral("\t<h1>%1</h1>").arg(name),
        QStringLiteral("<div class=\"autor\">%1</div>").arg(htmlEscaped(links.uploader)),
        QStringLiteral("<div class=\"bild\">"),
        QStringLiteral(
            "<img  src=\"%1/Rezepte/%2/%3.jpg\" alt =\"Vorschau Bild\" width=\"512\" height=\"352\"/>")
            .arg(site, idInUrl, nameInUrl),
        QStringLiteral("</div>"),
        QStringLiteral("</div>"),
        QStringLiteral("<p>&nbsp; </p>"),
        QStringLiteral("<div class=\"Rezept\">"),
        QStringLiteral("<table><tr>"),
        QStringLiteral("<th scope=\"col\">Zutat</th>"),
        QStringLiteral("<th scope=\"col\">Gewicht in g</th>"),
        QStringLiteral("</tr>"),
    };
    for (const QString& line : linesOf(recipe.ingredients)) {
        const qsizetype hash = line.indexOf(u'#');
        // Only the first '#' splits, as in "Mehl#500" giving "Mehl" and "500". A line without '#'
        // gives an empty name cell and the whole line as weight.
        const QString before = hash < 0 ? QString() : line.left(hash);
        const QString after = hash < 0 ? line : line.mid(hash + 1);
        page << QStringLiteral("<tr>") << QStringLiteral("<th scope=\"row\">%1</th>").arg(htmlEscaped(before))
             << QStringLiteral("<td>%1</td>").arg(htmlEscaped(after)) << QStringLiteral("</tr>");
    }
    // Escaping runs before withBreaks, so the inserted <br/> tags stay markup. A '#' reads as " =
    // " in the weighing text and as "*" in the notes.
    const QString weighing = withBreaks(htmlEscaped(recipe.weighing)).replace(u'#', QStringLiteral(" = "));
    const QString notes = withBreaks(htmlEscaped(recipe.notes)).replace(u'#', u'*');
    // The notes up to the first break go bold and the rest keeps that break. For example
    // "Tipp<br/>mehr" gives <strong>Tipp</strong><br/>mehr, while notes without a break stay plain
    // with an empty bold part.
    const qsizetype firstBreak = notes.indexOf(QStringLiteral("<br/>"));
    const QString first = firstBreak < 0 ? QString() : notes.left(firstBreak);
    const QString rest = firstBreak < 0 ? notes : notes.mid(firstBreak);
    page << QStringLiteral("</table>") << QStringLiteral("</div>")
         << QStringLiteral("<div class=\"Einwaage\">%1").arg(weighing)
         << QStringLiteral("<div class=\"Notizen\"> <strong>%1</strong>%2</div></div>").arg(first, rest)
         << QString()
         << QStringLiteral(
                "<div class=\"download\"><a href = \"%1/Rezepte/download.php?user=%2&amp;rezept=%3\">")
                .arg(site, idInUrl, nameInUrl)
         << QStringLiteral("<img  src=\"%1\" alt = \"Download\"/></a>").arg(links.buttonPicture)
         << QStringLiteral("</div>") << QStringLiteral("</div>") << QStringLiteral("</body>")
         << QStringLiteral("</html>");
    // Every line, the last one included, ends with CR LF, and the bytes are Windows-1252 to match
    // the page's charset meta.
    return cp1252::encode(page.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace sharing
