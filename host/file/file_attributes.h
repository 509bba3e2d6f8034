#pragma once
// What a file is besides its bytes: its owner, mode, ACL and other extended
// attributes (an ACL is the attribute system.posix_acl_access), given from
// one open file to another, so that a file replaced by a new one is the same
// file to everyone who may read or write it.

// Gives the file open as `to` the owner, mode and extended attributes of the
// one open as `from`. False with errno when one cannot be given (an owner
// this process may not give away, say); `to` may then hold some of them.
bool copyFileAttributes(int from, int to);
