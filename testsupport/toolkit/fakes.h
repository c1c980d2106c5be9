#pragma once
// Fixed services for toolkit tests: a measurer of 7-pixel characters and 13-pixel lines, a
// 1280 x 1024 screen, and a notifier that records its warnings.

#include "toolkit/controle.h"
#include "toolkit/metrics.h"

#include <memory>
#include <string>
#include <vector>

namespace vorlap::test {

class RecordingNotifier : public Notifier {
public:
    void warning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

inline constexpr int kCharW = 7;
inline constexpr int kLineH = 13;

// Installs the fixed services for the lifetime of the object.
class FixedServices {
public:
    FixedServices()
        : notes(std::make_shared<RecordingNotifier>()),
          screen(std::make_shared<FixedScreenMetrics>(1280, 1024, 17, 16)) {
        installTextMeasurer(std::make_shared<FixedTextMeasurer>(kCharW, kLineH));
        installScreenMetrics(screen);
        installNotifier(notes);
    }
    ~FixedServices() {
        installTextMeasurer(nullptr);
        installScreenMetrics(nullptr);
        installNotifier(nullptr);
    }
    std::shared_ptr<RecordingNotifier> notes;
    std::shared_ptr<FixedScreenMetrics> screen;
};

// A leaf of fixed minimum size, without a framework object.
class Folha : public CONTROLE {
public:
    Folha(CONTINENTE* container, int w, int h) : w_(w), h_(h) { InfoDefault(container, w, h); }
    void CalcTamMin() override {
        nLargMin = w_;
        nAltMin = h_;
        nLarg = std::max(nLarg, nLargMin);
        nAlt = std::max(nAlt, nAltMin);
    }

private:
    int w_, h_;
};

// A container without a framework object.
class Caixa : public CONTINENTE {
public:
    explicit Caixa(CONTINENTE* container = nullptr, double wRule = TAM_MINIMIZA,
                   double hRule = TAM_AUTO) {
        InfoDefault(nullptr, container, wRule, hRule);
    }
};

} // namespace vorlap::test
