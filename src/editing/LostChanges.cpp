// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/LostChanges.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"

namespace editing {

LostChanges::LostChanges(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                         std::function<QWidget*()> parent)
    : m_model(model)
    , m_messages(messages)
    , m_parent(std::move(parent)) {
    connect(&m_model, &model::EntryDatabase::changesLost, this, &LostChanges::offer);
    connect(&m_model, &model::EntryDatabase::databaseDamaged, this, &LostChanges::offerWriteBack);
}

void LostChanges::tellOutcome(const model::Outcome& outcome) {
    if (!outcome.ok()) {
        m_messages.refuse(m_parent(), Title,
                          model::messageOf(*outcome.refusal).value_or(QString()));
    } else if (outcome.notice) {
        m_messages.tell(m_parent(), Title, model::messageOf(*outcome.notice));
    }
}

void LostChanges::offerWriteBack(const model::DiskDamage& damage) {
    if (m_asking) {
        // Asked once the question on the screen is answered: the model tells a damage once,
        // and refuses every change until the user has answered it.
        m_damageWaiting = damage;
        return;
    }
    m_asking = true;
    const bool writeBack = m_messages.ask(m_parent(), DamageTitle, model::damageQuestion(damage));
    tellOutcome(writeBack ? m_model.writeBackDamaged() : m_model.acceptDamaged());
    m_asking = false;
    askWaiting();
}

void LostChanges::askWaiting() {
    if (const std::optional<model::DiskDamage> damage = std::exchange(m_damageWaiting, {})) {
        offerWriteBack(*damage);
    }
    QList<model::LostChange> waiting = std::exchange(m_waiting, {});
    if (!waiting.isEmpty()) {
        offer(waiting);
    }
}

void LostChanges::offer(const QList<model::LostChange>& lost) {
    if (m_asking) {
        for (const model::LostChange& change : lost) {
            if (!m_waiting.contains(change)) {
                m_waiting.append(change);
            }
        }
        return;
    }
    m_asking = true;
    const bool restore = m_messages.ask(m_parent(), Title, model::lostChangesQuestion(lost));
    if (restore) {
        tellOutcome(m_model.restoreLostChanges(lost));
    } else {
        m_model.keepLostChanges(lost);
    }
    m_asking = false;
    m_waiting.removeIf([&](const model::LostChange& change) { return lost.contains(change); });
    askWaiting();
}

} // namespace editing
