// The antenna list editor's rows: what a CSV file of them cannot hold.
#include "editors/antenna_list_model.h"

#include "instrument/list_names.h"

int AntennaListModel::CsvDelimiterRow() const {
    for (int r = 0; r < kRowCount; ++r) {
        const AntennaItemType& a = Antennas[size_t(r)];
        if (!a.Used) continue;
        for (const QString* text : {&a.Name, &a.KFactorTableName, &a.CorrectionSetName})
            if (!CgIsFreeOfCsvDelimiters(*text)) return r;
    }
    return -1;
}
