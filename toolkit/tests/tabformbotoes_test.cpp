// Check and choice buttons of the record forms.
#include "tabformfix.h"
#include "toolkit/tabformbotoes.h"

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Buttons = PageTest;

} // namespace
