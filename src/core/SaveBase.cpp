/*
 * Accepts a block's body unread, leaving the cursor at its end.
 */
#include "core/SaveBase.h"

#include "core/BinaryReader.h"

bool SaveBase::checkData(BinaryReader& reader, int, Logger*) {
    reader.cursor = reader.getSize();
    return true;
}
