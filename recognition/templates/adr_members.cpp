// The engine's document-recognition members: they forward to the engine's template store and
// load files into temporary images, released before the member returns.
#include "engine/image_store.h"
#include "engine/load/loader.h"
#include "recognition/templates/template_store.h"
#include "vexiro/imaging.h"

namespace vexiro {

// A file loaded as a temporary image; its status becomes the last status.
int32_t cImaging::LoadTemporaryTemplateImage(const std::string& sFilePath, bool colourManaged, bool pluginDisabled) {
  // No thread or path check happens here: the public members that call this helper make both
  // checks before loading.
  vx::engine::LoadOptions options;
  options.UseColorManagement = colourManaged;
  options.DisablePlugin = pluginDisabled;
  options.AskForBlankPath = true;
  int32_t id = 0;
  // id stays 0 unless the loader reports OK, so a failed load answers 0, and the callers read that
  // as no image.
  nStat = vx::engine::LoadImageFromFile(id, sFilePath, options);
  return nStat == OK ? id : 0;
}

// A template with no image: its identifier comes straight from the store, and nStat is left as it
// was.
int32_t cImaging::ADRCreateTemplateEmpty() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->NewTemplate();
}

int32_t cImaging::ADRCreateTemplateFromVexiroImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The template is created first so the image has a place to go. If adding fails, the template is
  // deleted again, so a failed call leaves no empty template behind; the caller gets 0, with nStat
  // holding the add's status.
  const int32_t templateId = oARD->NewTemplate();
  nStat = oARD->AddImageToTemplate(templateId, nImageID);
  if (nStat == OK) return templateId;
  oARD->DeleteTemplate(templateId);
  return 0;
}

// The temporary image lives only for this call: ScopedImage releases it when the member returns,
// after the template has been built from it. Loading follows the engine's bDisableVximgplugCodecs
// setting.
int32_t cImaging::CreateTemplateFromTemporaryImage(const std::string& sFilePath, bool colourManaged) {
  vx::engine::ScopedImage image(LoadTemporaryTemplateImage(sFilePath, colourManaged, bDisableVximgplugCodecs));
  // A failed load gives id 0 and returns 0 without creating any template, and nStat keeps the
  // load's status.
  return image.get() == 0 ? 0 : ADRCreateTemplateFromVexiroImage(image.get());
}

// Loads without colour management. The ICM variant below differs only in passing true for it.
int32_t cImaging::ADRCreateTemplateFromFile(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  return CreateTemplateFromTemporaryImage(sFilePath, false);
}
int32_t cImaging::ADRCreateTemplateFromFileICM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  return CreateTemplateFromTemporaryImage(sFilePath, true);
}

// Adds to a template made earlier and answers the store's own status, unlike the creation members,
// which answer an identifier.
VexiroStatus cImaging::ADRAddImageToTemplate(int32_t nTemplateID, int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->AddImageToTemplate(nTemplateID, nImageID);
}
bool cImaging::ADRDeleteTemplate(int32_t nTemplateID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->DeleteTemplate(nTemplateID);
}
bool cImaging::ADRSetTemplateTag(int32_t nTemplateID, const std::string& sTemplateTag) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->SetTemplateTag(nTemplateID, sTemplateTag);
}
std::string cImaging::ADRGetTemplateTag(int32_t nTemplateID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->GetTemplateTag(nTemplateID);
}
int32_t cImaging::ADRGetTemplateImageCount(int32_t nTemplateID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->GetTemplateImageCount(nTemplateID);
}
int32_t cImaging::ADRGetTemplateCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->GetTemplateCount();
}
int32_t cImaging::ADRGetTemplateID(int32_t nTemplateNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->GetTemplateID(nTemplateNo);
}
int32_t cImaging::ADRGetCloserTemplateForVexiroImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->FindCloserTemplate(nImageID);
}

// The search always loads through the format plug-in, whatever the engine's codec setting.
int32_t cImaging::CloserTemplateForTemporaryImage(const std::string& sFilePath, bool colourManaged) {
  // The same temporary-image pattern as creation: the image is released when this returns, after
  // the search has read it.
  vx::engine::ScopedImage image(LoadTemporaryTemplateImage(sFilePath, colourManaged, false));
  return ADRGetCloserTemplateForVexiroImage(image.get());
}

int32_t cImaging::ADRGetCloserTemplateForFile(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  return CloserTemplateForTemporaryImage(sFilePath, false);
}
int32_t cImaging::ADRGetCloserTemplateForFileICM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  return CloserTemplateForTemporaryImage(sFilePath, true);
}
// Both relevance getters only forward to the store; neither loads nor searches anything itself.
double cImaging::ADRGetLastRelevanceFromTemplate(int32_t nTemplateID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->GetlastTemplateRelevance(nTemplateID);
}
double cImaging::ADRGetLastRelevance() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oARD->GetLastRelevance();
}
// The config path is checked by RefusesCutPath before the store is handed it; a refused path
// answers false.
bool cImaging::ADRLoadTemplateConfig(const std::string& sFileConfig) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFileConfig)) return false;
  return oARD->LoadTemplateConfig(sFileConfig);
}
bool cImaging::ADRSaveTemplateConfig(const std::string& sFileConfig) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFileConfig)) return false;
  return oARD->SaveTemplateConfig(sFileConfig);
}
void cImaging::ADRStartNewTemplateConfig() {
  // This member returns nothing, so a call from another thread is dropped without any answer.
  if (!OnItsThread()) return;
  oARD->NewConfig();
}

}  // namespace vexiro
