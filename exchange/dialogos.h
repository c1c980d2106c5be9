#pragma once
// The dialogs of writing and restoring evaluation data.

#include "exchange/gravacao.h"

#include <string>
#include <vector>

namespace vorlap {

// "TipoGravacao": the purpose chosen, 0 when cancelled.
int DLGTIPOGRAVACAO(const std::vector<FinalidadeGravacao>& purposes);
// "TestePreGravacao": true when "Gravar dados assim mesmo" was pressed.
bool DLGTESTEPREGRAVACAO(const std::string& findings);
// "ProtocoloREX".
void DLGPROTOCOLOREX(const std::string& number);

} // namespace vorlap

#include "exchange/restauracao.h"

namespace vorlap {

// The window of "Restauracao" (DLGRESTAURACAO shows it unless a test replaced it).
EscolhaRestauracao dialogoRestauracaoJanela(const ValoresArquivo& backup,
                                            const OpcoesRestauracao& options);
// "dd/mm/aaaa - hh:mm:ss" of a fourteen-digit stamp; "" for an empty one.
std::string textoCarimbo(const std::string& stamp);

} // namespace vorlap
