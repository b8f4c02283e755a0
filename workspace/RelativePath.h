#pragma once

#include <QString>

// Names that come from files or the network and are joined to a folder
// (archive entries, picture markers) must not lead out of it.
namespace RelativePath {

// Whether the name, with "\" read as "/", stays inside the folder it is
// joined to: not empty, not absolute, no drive prefix, no ".." part.
bool staysInside(const QString& name);

} // namespace RelativePath
