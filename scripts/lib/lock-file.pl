#!/usr/bin/perl
# The lock files of the build folders and of an install's record, made and checked so that
# no lock writes anything: a file that is there is never truncated, and none is opened
# through a symbolic link.
#
#   lock-file.pl make FILE     makes FILE, empty, unless it is there; fails, saying why in
#                              one line, when FILE is a symbolic link or no regular file
#   lock-file.pl check FILE    with FILE opened on standard input: fails, saying why in one
#                              line, unless standard input is the regular file FILE is
#   lock-file.pl held FILE     the same, silent, with status 3 when FILE is gone or is
#                              another file now (it was removed while its lock was waited for)
#
# A shell can open a file only by following its name: it opens FILE for reading alone after
# `make`, which writes nothing even through a link put there in between, and `check` then
# refuses what it opened unless it is FILE itself.
use strict;
use warnings;
use Errno qw(ELOOP);
use Fcntl qw(O_RDONLY O_CREAT O_NOFOLLOW O_NONBLOCK O_NOCTTY);

my ($action, $file) = @ARGV;
if (@ARGV != 2 || $action !~ /^(make|check|held)$/) {
    print STDERR "usage: $0 make|check|held FILE\n";
    exit 2;
}

sub fail {
    print STDERR "$_[0]\n";
    exit 1;
}

sub refuse {
    fail("'$file' $_[0], which no lock may be");
}

if ($action eq 'make') {
    # Non-blocking, so that a FIFO in its place is refused rather than waited on.
    sysopen(my $lock, $file, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644)
        or $! != ELOOP and fail("cannot make the lock '$file': $!")
        or refuse("is a symbolic link");
    -f $lock or refuse("is no regular file");
    exit 0;
}

my @opened = stat(STDIN) or refuse("is not open on standard input");
my @named = lstat($file);
if (!@named || $named[0] != $opened[0] || $named[1] != $opened[1]) {
    exit 3 if $action eq 'held';
    refuse(!@named ? "is gone" : -l _ ? "is a symbolic link" : "was replaced while it was opened");
}
-f _ or refuse("is no regular file");
exit 0;
