#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// The text form of old-style (OpenStep) property lists, as the per-user
// settings file uses it: dictionaries "{ key = value; }", arrays "( a, b )"
// and strings, quoted with backslash escapes (\U + four hex digits for
// non-ASCII) or bare when made only of letters, digits and _ $ + / : . -,
// and data "<0fbd 77>" in hexadecimal. As GNUstep's tools do, the last entry
// of a dictionary may go without its ";".
// Values read back as QString, QByteArray (data), QVariantList and QVariantMap.
namespace PropertyList {

// The dictionary a document holds; nothing when the text is not one.
// A document of only white space and comments is an empty dictionary.
std::optional<QVariantMap> parseDictionary(const QByteArray& utf8);

// The document for a dictionary, UTF-8, readable by parseDictionary.
QByteArray serialize(const QVariantMap& dictionary);

} // namespace PropertyList
