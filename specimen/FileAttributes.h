#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// What a file keeps besides its bytes, owner and mode, for a save that replaces it with a new
// file: its extended attributes, the ACL among them. On Linux the ACL is the attribute
// system.posix_acl_access, so the ACL goes over with the rest, byte for byte.
namespace specimen::attributes {

struct Attribute
{
    QByteArray name;
    QByteArray value;
    friend bool operator==(const Attribute &, const Attribute &) = default;
};
using Attributes = QList<Attribute>; // by name

// Every attribute of the file at path (following symbolic links) that this user is shown;
// nullopt where one of them cannot be read.
std::optional<Attributes> of(const QByteArray &path);
std::optional<Attributes> of(int fd);

// Gives the open file exactly these attributes, taking away any it has beyond them (a folder's
// default ACL, say), and checks that it has them; false where the system does not let it.
bool give(int fd, const Attributes &wanted);

} // namespace specimen::attributes
