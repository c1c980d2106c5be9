#pragma once
// The installer: an unstamped program file installs the program into the user's home. The
// examiner chooses a base folder (his home folder by default); the program goes into the folder
// of the edition's short code inside it, with the companion library, the resource archives and
// the fonts of the package, and menu and desktop entries are created through the companion
// library. Evaluations, settings and logs of a previous installation stay where they are.
//
// Every file is copied under a passing name beside its place, made durable and then renamed
// over the old one, so that a failed copy leaves the previous installation whole and a copy of
// the program that is running goes on with its own file.

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class CAIXAEDICAO;

// The installer dialog and its steps, ending the program through the main window's close. The
// installer file is looked for in the package folder (the program folder); `afterCopy` runs on
// the target folder once the package is copied, under the progress text (or "Analisando
// avaliações existentes..." when none is given).
void INSTALA(const std::string& installer, const std::string& resourceFolder,
             std::function<void(const std::string& target)> afterCopy,
             const std::string& progressText = {});

// Whether files can be installed under the base folder: the probe file "TLDINST.XXX" must be
// created there, and a folder of a network file system, or one whose volume cannot be read, is
// taken only when the examiner confirms. False after putting the focus on the field.
bool LVRFDRIVE(CAIXAEDICAO* field, const std::string& base);

// Copies the package into the target folder: the installer file as the program file
// (`executable`, stamped with the edition in force), every other "*.exe" of the package under
// its own name, the required components and every "*.CIP" and "*.TTF" file. False at the first
// file that could not be installed, whose target path `failed` receives; the files already
// installed stay installed and the one that failed keeps its previous contents.
bool COPIACOMPONENTES(const std::string& target, const std::string& installer,
                      const std::string& executable, std::string& failed);

// One file of the package installed at `to`: written under a passing name in the target folder,
// stamped with the edition when `edition` is not 0, given the mode (the source's when 0), made
// durable and renamed over `to`. False with `to` as it was.
bool INSTALAARQUIVO(const std::string& from, const std::string& to, int edition = 0,
                    unsigned mode = 0);

// The path of the target folder under a base folder.
std::string CPASTAINSTALACAO(const std::string& base);

} // namespace vorlap
