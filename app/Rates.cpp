#include "app/Rates.h"

#include "winapi/ParamsStore.h"

void Rates::apply(const TCalcParams& values)
{
    FValues = values;
    Q_EMIT changed();
}

void Rates::loadFromUserStore() { LoadParamsFromUserStore(FValues); }

void Rates::saveToUserStore() const { SaveParamsToUserStore(FValues); }
