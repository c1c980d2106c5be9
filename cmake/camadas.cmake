# The levels of the program's libraries, lowest first: a folder's libraries link, and its files
# include, only libraries and headers of its own level and of the levels before it. The root
# CMakeLists.txt adds the folders in this order, and the test Camadas.NenhumIncludeNemLinkSobe
# (cmake/camadas_teste.cmake) checks every include and every link against it.
#
# A folder holds the libraries of its own CMakeLists.txt and every sub-folder not listed here:
# shell/ the shell with the table script runner and the build's resource packer, toolkit/ the
# build's picture maker (toolkit/resources), scoring/ the scoring rules with the scoring itself.
# A folder's tests (<folder>/tests) stand at its level.
#
# support/archive/ui is numbered with the support library by its folder but stands above the
# toolkit by its links: the archive's dialogs are toolkit windows.
#
# Outside the order: testsupport/ (test-only helpers, which anything's tests may use) save its
# sub-folders named after a folder of the order (testsupport/toolkit, testsupport/data, ...: the
# fixtures that several folders' tests share), which stand at that folder's level; and bench/,
# which measures everything, above all.
set(VORLAP_CAMADAS
  support
  support/archive
  support/ui
  platform/expr
  platform/table
  toolkit
  support/archive/ui
  data
  shell
  scoring
  editors
  reports
  exchange
  tenpak
  programa
)
