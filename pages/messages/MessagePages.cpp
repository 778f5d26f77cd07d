// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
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

const PageRow kPages[] = {
    {"sentitems", "CMessageList", MakePage<CMessageList>, 1, "sentitems.orv", "Sent Items", false,
     true, kOnAction},
    {"outbox", "CMessageList", MakePage<CMessageList>, 1, "outbox.orv", "Outbox", false, true,
     kOnAction},
    {"approvals", "CMessageList", MakePage<CMessageList>, 1, "approvals.orv", "Approvals", false,
     true, kOnAction},
    {"outboundapproval", "CMessageList", MakePage<CMessageList>, 1, "outboundapproval.orv",
     "Outbound Approval", false, true, kOnAction},
    {"drafts", "CMessageList", MakePage<CMessageList>, 1, "drafts.orv", "Drafts", false, true,
     kOnAction},
    {"outboundqueue", "CMessageList", MakePage<CMessageList>, 1, "outboundqueue.orv",
     "Outbound Queue", false, true, kOnAction},
    {"inboundqueue", "CMessageList", MakePage<CMessageList>, 1, "inboundqueue.orv", "Inbound Queue",
     false, true, kOnAction},
    {"viewmsg", "CViewMsg", MakePage<CViewMsg>, 1, "viewmsg.orv", "View Message", false, false,
     kOnAction},
    {"viewqmsg", "CViewMsg", MakePage<CViewMsg>, 1, "viewqmsg.orv", "View Queued Message", false,
     false, kOnAction},
    {"approvemsg", "CViewMsg", MakePage<CViewMsg>, 1, "approvemsg.orv", "Approve Message", false,
     false, kOnAction},
    {"printinboundmsg", "CViewMsg", MakePage<CViewMsg>, 1, "printinboundmsg.orv", "Print Message",
     false, false, kOnAction},
    {"newmessage", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "New Message", true, false,
     kComposer},
    {"replytomessage", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Reply To Message",
     true, false, kComposer},
    {"replytoall", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Reply To Message", true,
     false, kComposer},
    {"forwardmessage", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Forward Message", true,
     false, kComposer},
    {"sendagain", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Send Again", true, false,
     kComposer},
    {"senddraft", "CMsgComp", MakePage<CMsgComp>, 1, "newmessage.orv", "Send Draft", true, false,
     kComposer},
    {"unlockmsg", "CMsgComp", MakePage<CMsgComp>, 1, "unlockmsg.orv", "Unlock Ticket", false, false,
     kComposer},
    {"updateinbound", "CUpdateInbound", MakePage<CUpdateInbound>, 1, "updateinbound.orv",
     "Update Inbound Message", true, false, kChanges},
    {"signatures", "CSignatures", MakePage<CSignatures>, 1, "signatures.orv", "Signatures", false,
     true, kOnAction},
    {"signatures_agent", "CSignatures", MakePage<CSignatures>, 1, "signatures_agent.orv",
     "Signatures", false, true, kOnAction},
    {"signatures_group", "CSignatures", MakePage<CSignatures>, 1, "signatures_group.orv",
     "Signatures", false, true, kOnAction},
    {"editsignaturepref", "CSignatures", MakePage<CSignatures>, 1, "editsignaturepref.orv",
     "Edit Signature", false, false, kOnAction},
    {"standardresponses", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "standardresponses.orv", "Standard Responses", false, false, kOnAction},
    {"stdrespcategories", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "stdrespcategories.orv", "Standard Response Categories", false, false, kOnAction},
    {"standardresponse_menu", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "standardresponse_menu.orv", "Standard Response Menu", false, false, kOnAction},
    {"editstdrespcategory", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "editstdrespcategory.orv", "Edit Standard Response Category", false, false, kOnAction},
    {"stdresponselist", "CStdResponse", MakePage<CStdResponse>, 1, "stdresponselist.orv",
     "Standard Response List", false, false, GetChanges::On("Action,InsertResponse")},
    {"stdresponse", "CStdResponse", MakePage<CStdResponse>, 1, "stdresponse.orv",
     "View Standard Response", true, false, GetChanges::On("Action,InsertResponse")},
    {"editstdresponse", "CStdResponse", MakePage<CStdResponse>, 1, "editstdresponse.orv",
     "Edit Standard Response", false, false, GetChanges::On("Action,InsertResponse")},
    {"liststdrespcategories", "CStdRespCategories", MakePage<CStdRespCategories>, 1,
     "liststdrespcategories.orv", "Standard Response Categories", false, false, kOnAction},
    {"spellcheck", "CSpellCheck", MakePage<CSpellCheck>, 1, "spellcheck.orv", "Spell Check", false,
     false, kOnAction},
    {"customdictionary", "CCustomDictionary", MakePage<CCustomDictionary>, 1,
     "customdictionary.orv", "Custom Dictionary", false, true, kOnAction},
    {"noteattachments", "CNoteAttach", MakePage<CNoteAttach>, 1, "noteattachments.orv",
     "Note Attachments", false, false, kOnAction},
    {"newmessage_attachments", "CMsgCompAttach", MakePage<CMsgCompAttach>, 1,
     "newmessage_attachments.orv", "Message Attachments", false, false, kOnAction},
    {"attachments", "CMsgAttach", MakePage<CMsgAttach>, 1, "attachments.orv", "Message Attachments",
     false, false, kOnAction},
    {"systememailaddress", "CSystemEmailAddress", MakePage<CSystemEmailAddress>, 1,
     "systememailaddress.orv", "System Email Address", false, false, kOnAction, PageAccess::Admin},
    {"download_svg", "CDownloadSvg", MakePage<CDownloadSvg>, 1, "download_svg.orv",
     "Download SVG Plug-in", false, false, kOnAction},
    {"download_acrobat", "CDownloadAcrobat", MakePage<CDownloadAcrobat>, 1, "download_acrobat.orv",
     "Download Acrobat Reader", false, false, kOnAction},
    {"download_3cxplugin", "CDownload3cxPlugin", MakePage<CDownload3cxPlugin>, 1,
     "download_3cxplugin.orv", "Download 3CX Plug-in", false, false, kOnAction},
    // The page sets a download's path and title; these show only on the failure page of
    // one that fails.
    {"download", "CDownload", MakePage<CDownload>, 3, "regextest.orv", "Regular Expression Test",
     false, true, kOnAction},
};

}  // namespace

void RegisterMessagePages(CPageMap& pages) {
    pages.Register(kPages);
}
