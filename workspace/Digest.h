#pragma once

#include <QString>

// MD5 of the text's UTF-8 bytes as 32 lowercase hexadecimal digits: the form
// in which the account service receives and returns passwords.
QString md5HexDigest(const QString& text);
