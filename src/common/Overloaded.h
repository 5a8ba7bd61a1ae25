#pragma once

namespace zemlo {

// One callable made of several lambdas, one for each kind of argument.
template <class... Lambdas> struct Overloaded : Lambdas... { using Lambdas::operator()...; };
template <class... Lambdas> Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

} // namespace zemlo
