/*
 * Reads a file's extended attributes into a list sorted by name, and makes an open file's
 * attributes equal to such a list. The path and descriptor forms share one reader, which takes the
 * names first and then each value. Reasons of failure travel in errno, so nothing may disturb it
 * between a failed call and the test of it.
 */
#include "FileAttributes.h"

#include <algorithm>
#include <cerrno>

#include <sys/xattr.h>

namespace specimen::attributes {
namespace {

// Reads a list or a value whose size the system tells first, again while it grows meanwhile.
template <typename Read> std::optional<QByteArray> readSized(Read read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t got = read(bytes.data(), size_t(size));
        if (got >= 0) {
            // The data may have shrunk since its size was told.
            bytes.truncate(got);
            return bytes;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

template <typename List, typename Get> std::optional<Attributes> readAll(List list, Get get)
{
    const std::optional<QByteArray> names = readSized(list);
    if (!names) // a file system without attributes has none
        return errno == ENOTSUP ? std::optional(Attributes()) : std::nullopt;
    Attributes all;
    // The system ends each name with a zero byte, so "user.a\0user.b\0" splits into two names and
    // an empty piece, which is skipped.
    for (const QByteArray &name : names->split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value =
            readSized([&](char *into, size_t size) { return get(name.constData(), into, size); });
        if (!value) {
            if (errno == ENODATA) // taken away meanwhile
                continue;
            return std::nullopt;
        }
        all.append({name, *value});
    }
    // The system promises no order; sorted, two lists can be compared with ==, as give() does.
    std::sort(all.begin(), all.end(),
              [](const Attribute &a, const Attribute &b) { return a.name < b.name; });
    return all;
}

bool named(const Attributes &attributes, const QByteArray &name)
{
    return std::any_of(attributes.cbegin(), attributes.cend(),
                       [&](const Attribute &a) { return a.name == name; });
}

} // namespace

std::optional<Attributes> of(int fd)
{
    return readAll([fd](char *into, size_t size) { return ::flistxattr(fd, into, size); },
                   [fd](const char *name, char *into, size_t size) {
                       return ::fgetxattr(fd, name, into, size);
                   });
}

std::optional<Attributes> of(const QByteArray &path)
{
    const char *file = path.constData();
    return readAll([file](char *into, size_t size) { return ::listxattr(file, into, size); },
                   [file](const char *name, char *into, size_t size) {
                       return ::getxattr(file, name, into, size);
                   });
}

bool give(int fd, const Attributes &wanted)
{
    const std::optional<Attributes> has = of(fd);
    if (!has)
        return false;
    // ENODATA means that the attribute is already gone, which is as good as removing it.
    for (const Attribute &a : *has) {
        if (!named(wanted, a.name) && ::fremovexattr(fd, a.name.constData()) != 0 &&
            errno != ENODATA)
            return false;
    }
    // Only what differs in name or value is set, so an attribute that this user may not write is
    // no obstacle while it already matches. Flags of 0 create or replace.
    for (const Attribute &a : wanted) {
        // Setting the ACL sets the mode's group bits to its mask, which the old mode has too.
        if (!has->contains(a) && ::fsetxattr(fd, a.name.constData(), a.value.constData(),
                                             size_t(a.value.size()), 0) != 0)
            return false;
    }
    // An unreadable list is nullopt and so counts as unequal. The comparison needs wanted sorted
    // by name, as of() returns it.
    return of(fd) == wanted;
}

} // namespace specimen::attributes
