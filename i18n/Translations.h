// SPDX-License-Identifier: MIT
#pragma once

// Everything a page needs to read its texts: the settings, the roots and every section.
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/AboutTexts.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/AiServiceTexts.h"
#include "i18n/sections/CommonTexts.h"
#include "i18n/sections/ConfirmTexts.h"
#include "i18n/sections/EditorTexts.h"
#include "i18n/sections/ErrorTexts.h"
#include "i18n/sections/HomeTexts.h"
#include "i18n/sections/InputFieldTexts.h"
#include "i18n/sections/SampleCatalogueKeys.h"
#include "i18n/sections/SampleLibraryTexts.h"
#include "i18n/sections/SettingsTexts.h"
#include "i18n/sections/ToastTexts.h"
#include "i18n/sections/TrashTexts.h"
#include "i18n/sections/WelcomeTexts.h"
