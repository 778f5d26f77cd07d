// The one place that tells the system's failures apart. Called inside a catch (...), it rethrows
// the exception in flight and hands it to the handler overload of its kind; the worker's page
// call and its job loop both answer failures through it.
#pragma once

#include <exception>

#include "foundation/Exceptions.h"

// Lambdas joined into one overload set: Overloaded{[](const A&) {...}, [](const B&) {...}}.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Older compilers deduce no template arguments for an aggregate by themselves.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

template <class Handler>
void DispatchCurrentFailure(Handler&& handler) {
    try {
        throw;
    } catch (const CORVException& e) {
        handler(e);
    } catch (const ODBCError_t& e) {
        handler(e);
    } catch (const tlm::Exception& e) {
        handler(e);
    } catch (const std::exception& e) {
        handler(e);
    } catch (...) {
        handler();
    }
}
