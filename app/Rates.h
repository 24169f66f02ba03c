#pragma once
// The ten rates the calculators use, one object for the whole program. The settings page edits it;
// the pages that work with a rate read it when they compute and listen to changed().
#include "core/CalcParams.h"

#include <QObject>

class Rates : public QObject {
    Q_OBJECT
public:
    explicit Rates(QObject* parent = nullptr) : QObject(parent) {}

    const TCalcParams& values() const { return FValues; }
    float value(const TRateInfo& rate) const { return FValues.*rate.field; }

    // New rates from the user; the pages that show a result of them recompute.
    void apply(const TCalcParams& values);

    // The user's stored rates, as the window opens: a value missing from the store keeps its rate.
    // Nothing has been computed yet, so this is no change the pages act on.
    void loadFromUserStore();
    // All ten to the user's store; throws RegistryError when a value cannot be written.
    void saveToUserStore() const;

Q_SIGNALS:
    void changed();

private:
    TCalcParams FValues; // the defaults until loaded
};
