/*
 * Holds the class-member macro expansion of the abstract record player.
 */
#include "metafile/players/KvMfGeoRecordPlayer.h"

KVGS_DEFINE_MEMBERS(KvMfGeoRecordPlayer)
