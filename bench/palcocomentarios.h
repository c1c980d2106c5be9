#pragma once
// The stage of the comment-form benchmarks: a program folder with the built resources, the
// shipped criteria set "CRITRE", and comments of about 600 characters spread over the first
// items that have topics, each comment on one of its item's topics.
#include "bench/benchcomum.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/shellservices.h"
#include "support/textutil.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorlap::bench {

struct PalcoComentarios {
    std::filesystem::path dir;
    BASEVORLANE base;

    // `name` names the folder; comment i belongs to the examiner `examinerOf`(i).
    PalcoComentarios(const std::string& name, const char* archive, int examiner, int comments,
                     int items, const std::function<int(int)>& examinerOf) {
        dir = std::filesystem::temp_directory_path() /
              ("vorlap_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "dados");
        std::filesystem::create_directories(dir / "paginas");
        preparaPastaPrograma(dir, archive);
        base.Cria();
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, examiner, "CRITRE", "CODCRIT", true);
        OBASESIS = &base;
        // The first items that have topics, with their topics.
        std::map<std::string, std::vector<std::string>> porItem;
        std::vector<std::string> itens;
        for (const auto& t : base.oCrit->acCodCrit(0, -3)) {
            if (t.empty() || t.back() == '*') continue;
            const std::string item = base.oCrit->cSuperCodCrit(t);
            if (item.empty() || item == t) continue;
            if (!porItem.count(item)) {
                if (static_cast<int>(itens.size()) == items) continue;
                itens.push_back(item);
            }
            porItem[item].push_back(t);
        }
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, fromPath(dir / "dados"), examiner, nullptr);
        const int area = base.oComRex->nAbre(true);
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < comments; ++i) {
            const auto& topicos = porItem[itens[static_cast<std::size_t>(i) % itens.size()]];
            char code[4];
            std::snprintf(code, sizeof code, "%03d", i % 1000);
            a->appendBlank();
            a->fieldPut("NUMCAND", Value(NCANDSIS));
            a->fieldPut("NUMEX", Value(examinerOf(i)));
            a->fieldPut("CODREX", Value(std::string(code)));
            a->fieldPut("CODCRIT",
                        Value(topicos[static_cast<std::size_t>(i / items) % topicos.size()]));
            a->fieldPut("PFOM", Value(1 + i % 5));
            a->fieldPut("INDREQ", Value(1 + i % 3));
            a->fieldPut("TEXTO", Value::memo(CCRIPTO(comentario(i))));
        }
        a->commit();
        base.oComRex->lFecha(area);
    }
    ~PalcoComentarios() {
        OBASESIS = nullptr;
        base.Fim();
        installShellServices({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    PalcoComentarios(const PalcoComentarios&) = delete;
    PalcoComentarios& operator=(const PalcoComentarios&) = delete;

    // The file of page n of the form `form`.
    std::string pagina(const std::string& form, int n) const {
        return fromPath(dir / "paginas" / (form + "-" + std::to_string(n) + ".emf"));
    }
};

} // namespace vorlap::bench
