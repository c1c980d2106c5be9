// Shows the preview on a three-page report, for looking at the window by eye:
//   preview_look [folder [imprime]]
// The report is drawn into the folder (a fixed one under the system's temporary folder by
// default); with "imprime" every page is printed at once into folder/saida.pdf and the program
// ends.
#include "relatorio.h"
#include "reports/preview.h"
#include "support/files.h"
#include "support/text1252.h"
#include "support/ui/printsetup.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <filesystem>

using namespace vorlap;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string folder =
        argc > 1 ? std::string(argv[1])
                 : (std::filesystem::temp_directory_path() / "vorlap-preview-look").string();
    std::filesystem::create_directories(folder);
    installMessageSink([](const Mensagem&) { return 1; });
    usePdfPrinter(CCONCATDIR(folder, "saida.pdf"));
    INFOIMP(true);
    auto sheet = BITMAP::Cria(CCONCATDIR(pastaRecursosDaCompilacao(), "Ferramentas.bmp"), true);
    sheet->Mapeia(32, 32);
    sheet->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
    sheet->NovoUso();
    installPreviewToolbarSheet(sheet);
    auto* main = (new JANELAAPLICATIVO)->Cria("Vorlane", 0, 0, 300, 200, 300, 200);
    JANELAAPLICATIVO::aoFimPrincipal() = [] { QApplication::quit(); };
    main->Abre();
    test::relatorioTresPaginas(folder);
    if (argc > 2 && std::string(argv[2]) == "imprime") {
        VISUAIMP(folder, "Formulário 1"_w, true);
        return 0;
    }
    VISUAIMP(folder, "Formulário 1"_w);
    return app.exec();
}
