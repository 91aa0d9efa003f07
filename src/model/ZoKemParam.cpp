/*
 * Models one DMX channel entry of a mapping, either a named parameter or a reference entry, as
 * chosen by isParam. Values are held as texts, while sensitivity, reverse and wrap are read from
 * and written to the attached encoder. Each undoable setter records the old value with the undo
 * manager and, for fields a row shows, a row refresh that runs after the value is restored;
 * channel and bit changes also make the document recompute its highest used channel. Identifiers
 * from LinkIdentifier tie the linear range to an encoder and shortcuts to encoder defaults.
 */
#include "model/ZoKemParam.h"

#include <functional>
#include <string_view>

#include "model/XmlWriter.h"
#include "model/KeyedCoding.h"
#include "model/DmxBookkeeping.h"
#include "model/DocumentInterface.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ModelError.h"
#include "model/LinkIdentifier.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/SensitivityTables.h"
#include "model/ZoKemShortcut.h"
#include "platform/Numbers.h"

using platform::Text;

// Both ranges start as fresh objects; createReferencedEncoder later replaces the linear one with a
// range that carries the encoder's identifier.
void ZoKemParam::init() {
    linear_range_ = create<ZoKemLinearRange>(this);
    slotted_range_ = create<ZoKemLinearRange>(this);
    // Every new parameter starts from the same two texts (texts never change, so sharing them
    // is safe, and it spares two allocations per parameter of a large profile).
    static const Text zero("0");
    static const Text eight("8");
    setHome_value(zero);
    setBits(eight);
}

const Text& ZoKemParam::noneName() {
    static const Text none("None");
    return none;
}

// A reference entry answers with referenceParam_name_, "None" from the member initializer,
// whatever param_name_ holds.
Text ZoKemParam::param_name() const { return isParam_ ? param_name_ : referenceParam_name_; }

Text ZoKemParam::sensitivity() const { return encoder_ ? encoder_->sensitivity() : Text(); }
bool ZoKemParam::reverse() const { return encoder_ && encoder_->reverse(); }
bool ZoKemParam::wrap() const { return encoder_ && encoder_->wrap(); }

// Null without a document or when the document has no row for this parameter; every refresh below
// then does nothing.
ParamRowInterface* ZoKemParam::row() const {
    DocumentInterface* doc = document();
    return doc ? doc->getCollectionViewItemRepresentingParam(*this) : nullptr;
}

void ZoKemParam::updateMaxDmxChannel() {
    if (DocumentInterface* doc = document()) doc->updateMaxDmxChannel();
}

// --- undoable setters ----------------------------------------------------------------------

void ZoKemParam::setParam_name(Text value) {
    const Text current = param_name();
    if (value.isEqualTo(current)) return;
    // Undo goes through param_nameChangedFrom rather than a plain setter, so the parameter pane's
    // menu follows the restored name.
    registerUndoAction([target = self<ZoKemParam>(), current]() { target->param_nameChangedFrom(current); },
                       "Select Parameter");
    param_name_ = std::move(value);
    // Any name other than exactly "None" turns the entry into a parameter; "None" turns it into a
    // reference entry.
    isParam_ = !(param_name_ == "None");
}

void ZoKemParam::setShort_label(Text value) {
    if (value.sameObject(short_label_)) return;
    registerUndoSetterWithRefresh([target = self<ZoKemParam>()] { target->short_labelChanged(); },
                                  &ZoKemParam::setShort_label, short_label_, "Change Label");
    short_label_ = std::move(value);
}

void ZoKemParam::setSensitivity(Text value) {
    // Reads the encoder's value before the change; both the undo setter and the slider refresh get
    // this old value.
    const Text previous = sensitivity();
    registerUndoSetterWithRefresh([target = self<ZoKemParam>(), previous] { target->sensitivityChanged(previous); },
                                  &ZoKemParam::setSensitivity, previous, "Change Sensitivity");
    if (encoder_) encoder_->setSensitivity(std::move(value));
}

void ZoKemParam::setReverse(bool value) {
    registerUndoSetter(&ZoKemParam::setReverse, reverse(), "Change Reverse Orientation");
    if (encoder_) encoder_->setReverse(value);
}

void ZoKemParam::setWrap(bool value) {
    registerUndoSetter(&ZoKemParam::setWrap, wrap(), "Change Wrap");
    if (encoder_) encoder_->setWrap(value);
}

void ZoKemParam::setDmx_channel(Text value) {
    if (value.sameObject(dmx_channel_)) return;
    registerUndoSetter(&ZoKemParam::setDmx_channel, dmx_channel_, "Change Dmx Channel");
    dmx_channel_ = std::move(value);
    // Channel and bit width both move the highest channel the parameter occupies, which the
    // document recomputes and the mapping's channel count is checked against.
    updateMaxDmxChannel();
}

void ZoKemParam::setBits(Text value) {
    if (value.sameObject(bits_)) return;
    registerUndoSetterWithRefresh([target = self<ZoKemParam>()] { target->bitChanged(); }, &ZoKemParam::setBits,
                                  bits_, "Change Bit Depth");
    bits_ = std::move(value);
    updateMaxDmxChannel();
}

void ZoKemParam::setHome_value(Text value) {
    if (value.sameObject(home_value_)) return;
    registerUndoSetter(&ZoKemParam::setHome_value, home_value_, "Change Home Value");
    home_value_ = std::move(value);
}

// --- refreshes run by undo -------------------------------------------------------------------

void ZoKemParam::param_nameChangedFrom(const Text& oldName) {
    if (ParamRowInterface* r = row()) {
        // The row's own choice of a name applies it through setParam_name and updates the row.
        r->setMenuToParamName(oldName);
        r->changeMenuSelection();
    } else {
        // No row shows the parameter: restore the name directly, so that undo never does nothing.
        setParam_name(oldName);
    }
}

void ZoKemParam::short_labelChanged() {
    if (ParamRowInterface* r = row()) r->shortLabelManuallyEdited();
}

void ZoKemParam::sensitivityChanged(const Text& sensitivity) {
    if (ParamRowInterface* r = row())
        r->setSensitivityIndex(
            SensitivityTables::sensitivityXmlValueToSliderIndex(sensitivity.intValue(), bits_.intValue()));
}

void ZoKemParam::bitChanged() {
    if (ParamRowInterface* r = row()) r->setSliderProperties();
}

// --- queries ---------------------------------------------------------------------------------

bool ZoKemParam::is16Bit() const { return bits_ == "16"; }

int ZoKemParam::dmxChannelInt() const { return dmx_channel_.intValue(); }

void ZoKemParam::addElementIDsObject(const Text& id) {
    if (id.present()) elementIDs_.insert(id.str());
}

void ZoKemParam::removeElementIDsObject(const Text& id) {
    if (id.present()) elementIDs_.erase(id.str());
}

bool ZoKemParam::containsElementID(const Text& id) const {
    return (linear_range_ && id.isEqualTo(linear_range_->elementID())) ||
           (slotted_range_ && id.isEqualTo(slotted_range_->elementID()));
}

bool ZoKemParam::isEqualToParam(const ZoKemParam& other) const {
    if (this == &other) return true;
    return param_name().isEqualTo(other.param_name()) && short_label_.isEqualTo(other.short_label_) &&
           dmx_channel_.isEqualTo(other.dmx_channel_) && home_value_.isEqualTo(other.home_value_) &&
           bits_.isEqualTo(other.bits_) && linear_range_ == other.linear_range_ && isParam_ == other.isParam_ &&
           isShutterParam_ == other.isShutterParam_;
}

std::optional<std::size_t> ZoKemParam::equalityHash() const {
    // Multiplying by 4 leaves the two low bits for the flags: isParam adds 2 and the shutter flag
    // adds 1.
    std::size_t hash = std::hash<const void*>()(linear_range_.get()) * 4 + (isParam_ ? 2 : 0) + (isShutterParam_ ? 1 : 0);
    for (const Text& text : {param_name(), short_label_, dmx_channel_, home_value_, bits_}) {
        if (text.isNull()) return std::nullopt;
        // The texts are folded in the same order every time, so equal parameters fold equal
        // strings into equal hashes.
        hash = hash * 1000003 ^ std::hash<std::string_view>()(text.view());
    }
    return hash;
}

std::string ZoKemParam::genRandStringLength(int length) const { return LinkIdentifier::genRandStringLength(length); }

// --- encoder and shortcuts -------------------------------------------------------------------

void ZoKemParam::createReferencedEncoder() {
    // Nothing is done when the parameter already owns an encoder or the document already finds one
    // that matches it.
    if (encoder_) return;
    DocumentInterface* doc = document();
    if (doc && doc->getEncoderMatchingParam(*this)) return;

    ZoKemRepresentation* representations = profile()->representations().get();
    if (!representations) return;
    auto range = create<ZoKemLinearRange>(this);
    auto encoder = create<ZoKemEncoder>(representations);
    // One new identifier serves as the range's element ID and the encoder's value_id; this shared
    // value is what links the parameter to its encoder.
    const Text id = LinkIdentifier::newIdentifier(*this);
    range->setElementID(id);
    encoder->setValue_id(id);
    representations->insertObjectInEncodersAtIndex(encoder, representations->countOfEncoders());
    encoder_ = encoder;
    encoder->setSensitivity(Text(is16Bit() ? "71" : "1"));
    linear_range_ = range;
}

void ZoKemParam::createShortcutAndDefaultWithLabel(const Text& button) {
    DocumentInterface* doc = document();
    // The encoder is looked up through the document, not encoder_, so without a document no
    // default is made.
    std::shared_ptr<ZoKemEncoder> encoder = doc ? doc->getEncoderMatchingParam(*this) : nullptr;
    std::shared_ptr<ZoKemLinearRange> range = linear_range_;
    if (!range) return;

    // The shortcut belongs to the linear range and the default to the encoder; both receive the
    // same new identifier, so each can be found from the other.
    auto shortcut = create<ZoKemShortcut>(range.get());
    std::shared_ptr<ZoKemEncoderDefault> def = encoder ? create<ZoKemEncoderDefault>(encoder.get()) : nullptr;
    const Text id = LinkIdentifier::newIdentifier(*this);
    shortcut->setElementID(id);
    if (def) {
        def->setValue_id(id);
        def->setButton(button);
        encoder->insertObjectInDefaultsAtIndex(def, encoder->countOfDefaults());
    }
    range->insertObjectInShortcutsAtIndex(shortcut, range->countOfShortcuts());
}

// --- validation ------------------------------------------------------------------------------

bool ZoKemParam::validateHome_value(Text& value) const {
    // Example: with bits "8", "300" exceeds 255 and is replaced by the held home value; with bits
    // "16" it is kept.
    const int limit = is16Bit() ? 65535 : 255;
    if (!platform::isAllDigits(value.view()) || value.intValue() > limit) value = home_value_;
    return true;
}

bool ZoKemParam::validateShort_label(Text& value) const {
    // Cut to the first 7 characters, counting UTF-8 sequences, never bytes.
    constexpr int maxCharacters = 7;
    const std::string& s = value.str();
    int characters = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
        // Example with "abcdefgh": at i = 7 seven characters have been counted, so the text is cut
        // to "abcdefg". The cut always falls on the lead byte of the eighth character, never
        // inside a multi-byte sequence.
        if (characters == maxCharacters) {
            value = Text(s.substr(0, i));
            return true;
        }
        ++characters;
    }
    return true;
}

bool ZoKemParam::validateDmx_channel(Text& value) const {
    if (!platform::isAllDigits(value.view())) value = dmx_channel_;
    return true;
}

bool ZoKemParam::validateBits(Text& value, ModelError* error) {
    // Only a change to 16 bits can collide with another parameter; any other value is accepted
    // here unchecked.
    if (!(value == "16")) return true;

    DocumentInterface* doc = document();
    const Text next = doc ? doc->nextAvailableDmxAddressAfter(dmx_channel_)
                          : DmxBookkeeping(*profile()).nextAvailableDmxAddressAfter(dmx_channel_);
    // When the next free address is exactly channel + 1, the following channel is unused and the
    // 16-bit value fits. The long long cast keeps the + 1 from overflowing int.
    if (static_cast<long long>(next.intValue()) == static_cast<long long>(dmxChannelInt()) + 1) {
        // Channel 512 is refused because the second channel would be 513, past the 512 channels of
        // a DMX universe.
        if (dmx_channel_ == "512") {
            if (error) {
                error->domain = kCocoaErrorDomain;
                error->code = kValidationErrorCode;
                error->localizedDescription = "Cannot set DMX channel 512 to 16 bits";
                error->recoverySuggestion = "Please choose a smaller dmx address if this parameter must be 16 bits.";
            }
            return false;
        }
        return true;
    }

    // The next channel is in use: accept, and offer to move the following addresses up.
    platform::AlertPresenter* window = doc ? doc->mainWindow() : nullptr;
    if (window) {
        platform::Alert alert;
        alert.message = "DMX Channel Conflict With 16 Bit Value";
        alert.defaultButton = "Increment";
        alert.alternateButton = "Ignore";
        alert.informativeText = "The DMX channel " + dmx_channel_.orNull() +
                                " is in use by another parameter. Do you want to increment following dmx "
                                "addresses, or ignore.";
        auto context = self<ZoKemParam>();
        // The captured shared pointer keeps the parameter alive until the sheet's completion hands
        // it to the document.
        window->beginSheet(alert, [doc, context](int code) { doc->bitConflictAlertEnded(code, context); });
    }
    return true;
}

// --- keyed archiving -------------------------------------------------------------------------

platform::ArchiveDictionary ZoKemParam::encodeWithCoder() const {
    platform::ArchiveDictionary coder;
    // Stores param_name_ itself rather than param_name(), so a reference entry keeps whatever name
    // text it holds.
    coder.set("param_name", param_name_);
    coder.set("short_label", short_label_);
    coder.set("dmx_channel", dmx_channel_);
    coder.set("home_value", home_value_);
    coder.set("bits", bits_);
    coder.set("linear_range", linear_range_ ? platform::ArchiveValue(linear_range_->encodeWithCoder())
                                            : platform::ArchiveValue());
    coder.set("isParam", platform::ArchiveValue::boolean(isParam_));
    return coder;
}

std::shared_ptr<ZoKemParam> ZoKemParam::initWithCoder(const platform::ArchiveDictionary& coder) {
    // Made without init(): a decoded parameter has no profile to register its defaults with.
    std::shared_ptr<ZoKemParam> p(new ZoKemParam());
    p->param_name_ = decodeText(coder, "param_name");
    p->short_label_ = decodeText(coder, "short_label");
    p->dmx_channel_ = decodeText(coder, "dmx_channel");
    p->home_value_ = decodeText(coder, "home_value");
    p->bits_ = decodeText(coder, "bits");
    const platform::ArchiveValue* range = coder.find("linear_range");
    if (range && range->dictionary()) p->linear_range_ = ZoKemLinearRange::initWithCoder(*range->dictionary());
    const platform::ArchiveValue* isParam = coder.find("isParam");
    // A missing flag decodes as false, which makes the entry a reference.
    p->isParam_ = isParam && isParam->boolValue();
    // Overrides the "None" from the member initializer with an absent text, so a decoded reference
    // entry reads an absent name.
    p->referenceParam_name_ = platform::Text();
    return p;
}

// --- XML -------------------------------------------------------------------------------------

std::string ZoKemParam::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    // A reference entry writes only its label and channel as a self-closing element; name, bits,
    // home value and range are left out.
    if (!isParam_)
        return indent + "<reference" + xmlAttribute("short_label", short_label_) +
               xmlAttribute("dmx_channel", dmx_channel_) + "/>\n";
    std::string out = indent + "<param" + xmlAttribute("param_name", param_name_) +
                      xmlAttribute("short_label", short_label_) + xmlAttribute("dmx_channel", dmx_channel_) +
                      xmlAttribute("bits", bits_) + xmlOptionalAttribute("home_value", home_value_) + ">\n";
    if (linear_range_) out += linear_range_->toXML(depth + 1);
    out += indent + "</param>\n";
    return out;
}
