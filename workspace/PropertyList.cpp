/*
 * Reads and writes old-style property-list text. parseDictionary decodes the UTF-8 once and hands
 * it to Reader, which walks it with one position, skipping white space and comments before each
 * token and choosing by the first character: "{" dictionary, "(" array, "<" data, otherwise a
 * quoted or bare string. One malformed token makes the whole parse return nothing. serialize walks
 * the map recursively, quotes every key and string, indents four spaces per level and writes data
 * as hex, in a form Reader accepts.
 */
#include "workspace/PropertyList.h"

#include <QStringBuilder>

namespace PropertyList {
namespace {

// Characters an unquoted string may hold; any other character ends a bare token. quoted() never
// writes bare strings, so this set matters only when reading.
bool isBareChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$' || u == u'+' || u == u'/' || u == u':' || u == u'.' || u == u'-';
}

// Returns -1 for a non-digit so callers can tell it apart from the digit 0.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A recursive-descent reader; every read* returns nothing on malformed input.
class Reader {
public:
    explicit Reader(QString text) : m_text(std::move(text)) {}

    // Only a dictionary is a document: any first character but "{" fails, and anything after the
    // closing brace other than space or comments fails, e.g. "{a=b;} x".
    std::optional<QVariantMap> document()
    {
        skipSpace();
        if (atEnd())
            return QVariantMap();
        if (peek() != u'{')
            return std::nullopt;
        std::optional<QVariant> value = readValue(0);
        skipSpace();
        if (!value || !atEnd())
            return std::nullopt;
        return value->toMap();
    }

private:
    // readValue checks this bound, so input nested deeper than 256 containers fails rather than
    // recursing further.
    static constexpr int kMaxDepth = 256;

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Requires !atEnd(); every caller checks it first.
    QChar peek() const { return m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_pos;
            } else if (QStringView(m_text).mid(m_pos, 2) == u"//") {
                while (!atEnd() && peek() != u'\n')
                    ++m_pos;
            } else if (QStringView(m_text).mid(m_pos, 2) == u"/*") {
                const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
                m_pos = end < 0 ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // Each nested container passes depth + 1, so the check here is what limits recursion.
    std::optional<QVariant> readValue(int depth)
    {
        if (depth > kMaxDepth)
            return std::nullopt;
        skipSpace();
        if (atEnd())
            return std::nullopt;
        const QChar c = peek();
        if (c == u'{')
            return readDictionary(depth);
        if (c == u'(')
            return readArray(depth);
        if (c == u'<')
            return readData();
        // A character that is neither a quote nor a bare character, such as "=" or ";", fails
        // here.
        std::optional<QString> s = readString();
        if (!s)
            return std::nullopt;
        return QVariant(*s);
    }

    // Each entry is a key, "=", a value, then ";" or the closing brace. A repeated key keeps its
    // later value: "{a=1;a=2}" gives a = "2".
    std::optional<QVariant> readDictionary(int depth)
    {
        ++m_pos; // '{'
        QVariantMap map;
        for (;;) {
            skipSpace();
            if (atEnd())
                return std::nullopt;
            if (peek() == u'}') {
                ++m_pos;
                return QVariant(map);
            }
            std::optional<QString> key = readString();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (atEnd() || peek() != u'=')
                return std::nullopt;
            ++m_pos;
            std::optional<QVariant> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            skipSpace();
            if (atEnd())
                return std::nullopt;
            map.insert(*key, *value);
            if (peek() == u'}') // the last entry without its ";"
                continue;
            if (peek() != u';')
                return std::nullopt;
            ++m_pos;
        }
    }

    // Values are separated by commas; "()" is empty and "(a,)" holds one value, but "(,)" fails
    // because readValue finds no string at ",".
    std::optional<QVariant> readArray(int depth)
    {
        ++m_pos; // '('
        QVariantList list;
        skipSpace();
        if (!atEnd() && peek() == u')') {
            ++m_pos;
            return QVariant(list);
        }
        for (;;) {
            std::optional<QVariant> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            list.append(*value);
            skipSpace();
            if (atEnd())
                return std::nullopt;
            if (peek() == u')') {
                ++m_pos;
                return QVariant(list);
            }
            if (peek() != u',')
                return std::nullopt;
            ++m_pos;
            skipSpace();
            if (!atEnd() && peek() == u')') { // a trailing comma is allowed
                ++m_pos;
                return QVariant(list);
            }
        }
    }

    // Hexadecimal bytes between "<" and ">"; white space between digits is ignored.
    std::optional<QVariant> readData()
    {
        ++m_pos; // '<'
        QByteArray bytes;
        // high holds a pending first hex digit. "<0f bd>" gives bytes 0x0f and 0xbd, while "<0fb>"
        // fails at ">" with "b" still pending.
        int high = -1;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'>')
                return high < 0 ? std::optional<QVariant>(QVariant(bytes)) : std::nullopt;
            if (c.isSpace())
                continue;
            const int h = hexValue(c);
            if (h < 0)
                return std::nullopt;
            if (high < 0) {
                high = h;
            } else {
                bytes.append(char(high * 16 + h));
                high = -1;
            }
        }
        return std::nullopt;
    }

    // Requires !atEnd(); an empty bare run fails, so a stray character never yields an empty
    // string.
    std::optional<QString> readString()
    {
        if (peek() == u'"')
            return readQuoted();
        const qsizetype start = m_pos;
        while (!atEnd() && isBareChar(peek()))
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    // A missing closing quote, or a backslash as the last character, fails the string.
    std::optional<QString> readQuoted()
    {
        ++m_pos; // opening quote
        QString out;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd())
                return std::nullopt;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case u'n': out.append(u'\n'); break;
            case u't': out.append(u'\t'); break;
            case u'r': out.append(u'\r'); break;
            case u'a': out.append(u'\a'); break;
            case u'b': out.append(u'\b'); break;
            case u'f': out.append(u'\f'); break;
            case u'v': out.append(u'\v'); break;
            case u'U':
            case u'u': {
                int code = 0;
                int digits = 0;
                for (; digits < 4 && !atEnd(); ++digits) {
                    const int h = hexValue(peek());
                    if (h < 0)
                        break;
                    code = code * 16 + h;
                    ++m_pos;
                }
                if (digits == 0)
                    return std::nullopt;
                out.append(QChar(char16_t(code)));
                break;
            }
            default:
                if (e >= u'0' && e <= u'7') { // up to three octal digits
                    // The escaped character is the first digit and at most two more follow, so
                    // "\101" gives "A" (65) and "\1014" gives "A" then "4".
                    int code = e.unicode() - u'0';
                    for (int k = 0; k < 2 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++k)
                        code = code * 8 + (m_text.at(m_pos++).unicode() - u'0');
                    out.append(QChar(char16_t(code)));
                } else {
                    out.append(e); // \" \\ and any other escaped character stand for themselves
                }
            }
        }
        return std::nullopt;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

// Every string is quoted, even one that could stay bare. Other characters below 0x20 or above 0x7e
// become "\U" and four lower-case hex digits of the UTF-16 unit, e.g. "é" becomes "\U00e9"; a
// character beyond four digits is written as two surrogate escapes, which readQuoted reads back as
// the same two units.
QString quoted(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out.append(u"\\\""); break;
        case u'\\': out.append(u"\\\\"); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\t': out.append(u"\\t"); break;
        case u'\r': out.append(u"\\r"); break;
        default:
            if (u < 0x20 || u > 0x7e)
                out.append(QStringLiteral("\\U%1").arg(uint(u), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Declared ahead because write and the container writers call one another.
void write(QString& out, const QVariant& value, int indent);

// Entries come out in QVariantMap's key order, each ending in ";". The closing brace sits at the
// parent's indent with no newline after it, so the caller adds whatever follows.
void writeDictionary(QString& out, const QVariantMap& map, int indent)
{
    const QString pad(indent * 4, u' ');
    const QString inner((indent + 1) * 4, u' ');
    out.append(u"{\n");
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out.append(inner % quoted(it.key()) % u" = ");
        write(out, it.value(), indent + 1);
        out.append(u";\n");
    }
    out.append(pad % u'}');
}

// Commas go between items only, with none after the last.
void writeArray(QString& out, const QVariantList& list, int indent)
{
    const QString pad(indent * 4, u' ');
    const QString inner((indent + 1) * 4, u' ');
    out.append(u"(\n");
    for (qsizetype i = 0; i < list.size(); ++i) {
        out.append(inner);
        write(out, list.at(i), indent + 1);
        out.append(i + 1 < list.size() ? u",\n" : u"\n");
    }
    out.append(pad % u')');
}

// Maps, lists and byte arrays keep their form; any other type is written as its quoted toString(),
// so numbers and booleans come back from parseDictionary as strings.
void write(QString& out, const QVariant& value, int indent)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: writeDictionary(out, value.toMap(), indent); break;
    case QMetaType::QVariantList: writeArray(out, value.toList(), indent); break;
    case QMetaType::QByteArray:
        // toHex gives lower-case digits with no spaces, e.g. bytes 0x0f 0xbd become "<0fbd>".
        out.append(u'<' % QString::fromLatin1(value.toByteArray().toHex()) % u'>');
        break;
    default: out.append(quoted(value.toString()));
    }
}

} // namespace

std::optional<QVariantMap> parseDictionary(const QByteArray& utf8)
{
    return Reader(QString::fromUtf8(utf8)).document();
}

// Starts at indent 0 and ends the document with a newline.
QByteArray serialize(const QVariantMap& dictionary)
{
    QString out;
    writeDictionary(out, dictionary, 0);
    out.append(u'\n');
    return out.toUtf8();
}

} // namespace PropertyList
