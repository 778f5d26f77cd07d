// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
#include "pages/messages/MessagePages.h"

#include "pages/messages/CustomDictionary.h"
#include "pages/messages/Download.h"
#include "pages/messages/MessageList.h"
#include "pages/messages/MsgAttach.h"
#include "pages/messages/MsgComp.h"
#include "pages/messages/MsgCompAttach.h"
#include "pages/messages/NoteAttach.h"
#include "pages/messages/Signatures.h"
#include "pages/messages/SpellCheck.h"
#include "pages/messages/StdRespCategories.h"
#include "pages/messages/StdResponse.h"
#include "pages/messages/SystemEmailAddress.h"
#include "pages/messages/UpdateInbound.h"
#include "pages/messages/ViewMsg.h"
#include "runtime/PageMap.h"

namespace {

// A page class that is in no entry here is not handed to the page map by this area, so a new page
// needs both its header included above and its own entry. The array takes its length from the
// entries, so no count has to be kept in step.
const PageClass kClasses[] = {
    PAGE_CLASS(CMessageList),        PAGE_CLASS(CViewMsg),       PAGE_CLASS(CMsgComp),
    PAGE_CLASS(CUpdateInbound),      PAGE_CLASS(CSignatures),    PAGE_CLASS(CStdRespCategories),
    PAGE_CLASS(CStdResponse),        PAGE_CLASS(CSpellCheck),    PAGE_CLASS(CCustomDictionary),
    PAGE_CLASS(CNoteAttach),         PAGE_CLASS(CMsgCompAttach), PAGE_CLASS(CMsgAttach),
    PAGE_CLASS(CSystemEmailAddress), PAGE_CLASS(CDownloadSvg),   PAGE_CLASS(CDownloadAcrobat),
    PAGE_CLASS(CDownload3cxPlugin),  PAGE_CLASS(CDownload),
};

}  // namespace

void RegisterMessagePages(CPageMap& pages) {
    // The table goes over as a whole array, with no count beside it and no end marker in it, so
    // its length can come only from the array type; kClasses must not decay to a pointer on the
    // way.
    pages.RegisterClasses(PageArea::Messages, kClasses);
}
