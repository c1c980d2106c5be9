#!/usr/bin/perl
# Reads a table, its memo file and one index with Debian's independent xBase reader and
# prints what it sees: one line per record, then the records in index order.
use strict;
use warnings;
use XBase;
use XBase::Index;

my ($table, $index, @fields) = @ARGV;
my $t = XBase->new($table) or die XBase->errstr;
print "FIELDS|", join("|", map { $_ . ":" . $t->field_type($_) . ":" . $t->field_length($_) . ":" . $t->field_decimal($_) } $t->field_names), "\n";
for my $i (0 .. $t->last_record) {
    my ($deleted, @values) = $t->get_record($i);
    print "REC|", $deleted ? 1 : 0, "|", join("|", map { defined $_ ? $_ : "<undef>" } @values), "\n";
}
my $cursor = $t->prepare_select_with_index($index, @fields) or die $t->errstr;
while (my @values = $cursor->fetch) {
    print "IDX|", join("|", @values), "\n";
}
