#!/usr/bin/perl
# Reads a table, its memo file and one index with Debian's independent xBase reader and
# prints what it sees: one line per record, then the records in index order.
# Without arguments it reads many: one request a line on its standard input (the table, a tab,
# the index, a tab, the fields apart by spaces and, for an index whose key is an expression
# rather than a field, a tab and the key's type: C or N), each answered as above and closed by a
# line "END", until its input ends.
use strict;
use warnings;
use XBase;
use XBase::Index;

sub read_one {
    my ($table, $index, $type, @fields) = @_;
    my $t = XBase->new($table) or die XBase->errstr;
    print "FIELDS|", join("|", map { $_ . ":" . $t->field_type($_) . ":" . $t->field_length($_) . ":" . $t->field_decimal($_) } $t->field_names), "\n";
    for my $i (0 .. $t->last_record) {
        my ($deleted, @values) = $t->get_record($i);
        print "REC|", $deleted ? 1 : 0, "|", join("|", map { defined $_ ? $_ : "<undef>" } @values), "\n";
    }
    my $which = defined $type && $type ne "" ? [$index, undef, $type] : $index;
    my $cursor = $t->prepare_select_with_index($which, @fields) or die $t->errstr;
    while (my @values = $cursor->fetch) {
        print "IDX|", join("|", @values), "\n";
    }
    $t->close;
}

if (@ARGV) {
    my ($table, $index, @fields) = @ARGV;
    read_one($table, $index, undef, @fields);
    exit 0;
}
$| = 1;
while (my $line = <STDIN>) {
    chomp $line;
    my ($table, $index, $fields, $type) = split /\t/, $line;
    eval { read_one($table, $index, $type, split / /, $fields // ""); 1 } or print "ERROR|$@";
    print "END\n";
}
