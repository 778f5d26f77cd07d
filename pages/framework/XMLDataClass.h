// CXMLDataClass: the base of every page object. A page lives for one request: its factory creates
// it with the worker's request object, Run is called once with a copy of the registry row, and the
// page is deleted through the virtual destructor.
#pragma once

struct PageEntry_t;
class CISAPIData;

class CXMLDataClass {
public:
    explicit CXMLDataClass(CISAPIData* request) : m_request(request) {}
    virtual ~CXMLDataClass() = default;
    CXMLDataClass(const CXMLDataClass&) = delete;
    CXMLDataClass& operator=(const CXMLDataClass&) = delete;

    // The page's work; it may change the row copy (type, path, file name, title). The result is
    // not used.
    virtual int Run(PageEntry_t& entry) = 0;

protected:
    CISAPIData* m_request;  // not owned
};
