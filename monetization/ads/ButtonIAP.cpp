/*
 * Lists the product and source tag after the base button's fields.
 */
#include "monetization/ads/ButtonIAP.h"

namespace gs {

void ButtonIAP::fields(FieldVisitor& v) {
    ButtonBase::fields(v);
    v.field("productID", productID);
    v.field("from", from);
}

}  // namespace gs
