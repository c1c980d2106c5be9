#pragma once
// The score grid: one window at a time showing the scores of the evaluation's items for one
// step of the award process (the examiner's own scores 2200, their revision 2210, the
// aggregated view 2220, consensus 2230 and post-visit consensus 2250), with the edit action and
// the form buttons of that step; and the single-score edit that the comment windows use. The
// open grid, made active again, shows what another program copy saved meanwhile.

#include <optional>
#include <string>

namespace vorlap {

class JANELA;
class SWBROWSER;

// Opens the activity's grid (or brings it forward), positioned on the item (item grids) or
// on the examiner's record of the item (examiner grids). An empty item stands for the first
// item, no examiner for the examiner logged in.
void QDPONT(int activity, const std::string& item = {}, std::optional<int> examiner = {});
// Positions the open grid (see above); nothing moves when the seek fails.
void QDPONTPOS(const std::string& item, std::optional<int> examiner);
// The grid window's may-close action.
bool LQDPONTFIM();
// Edits one examiner score outside the grid; true when a score was saved. With an item grid
// open the examiner is told that it must be reopened to show the change.
bool LQDPONTATZPERC(int examiner, const std::string& item, bool revised, JANELA* owner);

// The open grid's activity (0 when none is open), its window and its browser.
int nQdPontAtividade();
JANELA* oQdPontJanela();
SWBROWSER* oQdPontBrowser();

} // namespace vorlap
