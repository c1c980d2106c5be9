#pragma once
// What the scoring objects read from the open evaluation's tables: the comments of an item
// (an examiner's individual comments, or the evaluation team's report comments), the examiners'
// revised scores and the examiners whose scores count. LEITURASTABELAS reads them through work
// areas of its own on the registry's table objects, in index order, and never writes or locks.

#include "scoring/proposta.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class BASEVORLANE;

class LEITURASPON {
public:
    virtual ~LEITURASPON() = default;
    // The examiner's individual comments whose code begins with the item code, in the order of
    // examiner, code and requirement index.
    virtual std::vector<ComentarioProposta> comentariosExaminador(int examiner,
                                                                  const std::string& item) = 0;
    // The team-report comments of the candidate whose code begins with the item code, in the
    // order of candidate, code and requirement index.
    virtual std::vector<ComentarioProposta> comentariosEquipe(int candidate,
                                                              const std::string& item) = 0;
    // The revised individual score of each examiner for each item, in tenths (-1 without a
    // record); indexed [examiner][item].
    virtual std::vector<std::vector<int>> percRevistos(const std::vector<int>& examiners,
                                                       const std::vector<std::string>& items) = 0;
    // The candidate's examiners whose scores count, in number order.
    virtual std::vector<int> anNumExPont(int candidate) = 0;
};

class LEITURASTABELAS : public LEITURASPON {
public:
    // The registry is asked at every reading (the open evaluation's by default); a missing
    // registry or table reads as nothing.
    explicit LEITURASTABELAS(std::function<BASEVORLANE*()> registry = {});

    std::vector<ComentarioProposta> comentariosExaminador(int examiner,
                                                          const std::string& item) override;
    std::vector<ComentarioProposta> comentariosEquipe(int candidate,
                                                      const std::string& item) override;
    std::vector<std::vector<int>> percRevistos(const std::vector<int>& examiners,
                                               const std::vector<std::string>& items) override;
    std::vector<int> anNumExPont(int candidate) override;

private:
    BASEVORLANE* registro() const;
    std::function<BASEVORLANE*()> registro_;
};

} // namespace vorlap
