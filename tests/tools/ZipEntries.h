#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Every entry of a zip archive by name, read with minizip; empty when the file is no archive.
QMap<QString, QByteArray> zipEntries(const QString& path);
