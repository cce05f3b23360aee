#pragma once
// The editing copies are held by the dialogs the document owns; they keep their fields
// between openings and the document keeps them in step with the record at fixed points
// (file load, read-back, the dialogs' OK). The parameter settings' copy is one shape,
// settings::ParameterCopy, with its copy-in and copy-out.
#include "settings/DeviceSelct.h"
#include "service/ComSelect.h"
#include "settings/ConfigPar.h"
#include "settings/DlgTrip.h"
#include "settings/Notripoint.h"
