#!/usr/bin/perl
# Prints a table as Debian's independent xBase reader sees it: the fields, then one line per
# record with its deletion flag and values.
use strict;
use warnings;
use XBase;

my ($table) = @ARGV;
my $t = XBase->new($table) or die XBase->errstr;
print "FIELDS|", join("|", map { $_ . ":" . $t->field_type($_) . ":" . $t->field_length($_) . ":" . $t->field_decimal($_) } $t->field_names), "\n";
for my $i (0 .. $t->last_record) {
    my ($deleted, @values) = $t->get_record($i);
    print "REC|", $deleted ? 1 : 0, "|", join("|", map { defined $_ ? $_ : "<undef>" } @values), "\n";
}
