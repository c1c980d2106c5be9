# Prints a table as an independent xBase reader sees it: the structure, then each record's
# deletion flag and the asked columns, every value hex-encoded (memo texts included).
use strict;
use warnings;
use XBase;

my ($file, @columns) = @ARGV;
my $t = XBase->new($file) or die XBase->errstr;
print "FIELDS|", join("|", map { $_ . ":" . $t->field_type($_) . ":" . $t->field_length($_) . ":" . $t->field_decimal($_) } $t->field_names), "\n";
for my $i (0 .. $t->last_record) {
    my @r = $t->get_record($i, @columns);
    print "REC|", join("|", map { defined $_ ? unpack("H*", $_) : "-" } @r), "\n";
}
