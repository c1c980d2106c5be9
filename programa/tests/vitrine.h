#pragma once
// The show-case's windows over the tests' small evaluations (programa_vitrine, vitrine.cpp):
// each builds its fixture in a temporary folder, opens its window as the mode asks, and returns
// when it closes (0; another value when the fixture could not be made).

#include <string>

namespace vorlap::vitrine {

// A browser over a sample table: "" the grid, "busca", "ordem" or "filtro" one of its dialogs.
int navegador(const std::string& mode);
// The site-visit dialogs: "grupo" the group dialog of a point, "ov" the observation dialog.
int visita(const std::string& mode);
// A comment list with its edit cell: "rex", "dep" or "ra".
int celulas(const std::string& mode);
// The visit and team windows: "pvs", "std", "ovs", "loc", "cont", "cadex", "desig", "arg" or
// "aex".
int janelasVisita(const std::string& mode);

} // namespace vorlap::vitrine
