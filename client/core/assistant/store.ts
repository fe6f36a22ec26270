// The `assistant` store: whether 小印 is shown, whether its panel is open, and the conversation of
// this page load (never stored). Sending reads one text through the service; cards are saved only
// when the user confirms them, through the writers the application installs (./writers.ts). A
// reply that comes back for another account than the one that asked is dropped.

import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t, tn } from '@/core/i18n'
import { assistantClient } from './assistantClient'
import {
  CardSaveError,
  blockingProblem,
  buildCard,
  failureOf,
  recordBody,
  removeChip,
  retype,
  tagsToAdd,
  todoBody,
  toggleChip,
  type Card,
  type FailureText,
} from './cards'
import { assistantWriters } from './writers'

export const ASSISTANT_ENABLED_KEY = 'assistant_enabled'

export type AssistantMessage =
  | {
      id: number
      kind: 'text'
      role: 'user' | 'assistant'
      text: string
      failure?: FailureText
      retryText?: string
    }
  | { id: number; kind: 'examples' }
  | { id: number; kind: 'cards'; cards: Card[]; confirming: boolean }

function readEnabled(): boolean {
  try {
    return localStorage.getItem(ASSISTANT_ENABLED_KEY) !== 'false'
  } catch {
    return true
  }
}

function errorText(failure: unknown): string {
  if (failure instanceof Error && failure.message) return failure.message
  return t('assistant.requestFailed')
}

export const useAssistantStore = defineStore('assistant', () => {
  const auth = useAuthStore()
  const enabled = ref(readEnabled())
  const isOpen = ref(false)
  const messages = ref<AssistantMessage[]>([])
  const input = ref('')
  const sending = ref(false)
  let nextId = 1
  let greeted = false

  function say(role: 'user' | 'assistant', text: string, extra: Partial<AssistantMessage> = {}) {
    messages.value.push({ id: nextId++, kind: 'text', role, text, ...extra } as AssistantMessage)
  }

  function setEnabled(on: boolean) {
    enabled.value = on
    try {
      localStorage.setItem(ASSISTANT_ENABLED_KEY, on ? 'true' : 'false')
    } catch {
      // The choice then lasts for this page load.
    }
    if (!on) isOpen.value = false
  }

  function open() {
    if (!greeted) {
      greeted = true
      say('assistant', t('assistant.greeting'))
      messages.value.push({ id: nextId++, kind: 'examples' })
    }
    isOpen.value = true
  }

  function close() {
    isOpen.value = false
  }

  async function send(retryText?: string): Promise<void> {
    const text = (retryText ?? input.value).trim()
    if (!text || sending.value) return
    if (retryText === undefined) {
      say('user', text)
      input.value = ''
    }
    const scope = auth.captureAccountScope()
    sending.value = true
    try {
      let context: ReturnType<ReturnType<typeof assistantWriters>['context']> | undefined
      try {
        context = assistantWriters().context()
      } catch {
        context = undefined
      }
      const reply = await assistantClient.parse(text, context)
      if (!auth.isAccountScopeCurrent(scope)) return
      const items = Array.isArray(reply?.items) ? reply.items : []
      if (typeof reply?.reply === 'string' && reply.reply.trim()) say('assistant', reply.reply)
      if (items.length) {
        messages.value.push({
          id: nextId++,
          kind: 'cards',
          cards: items.map((item) => buildCard(item, nextId++)),
          confirming: false,
        })
      }
      if (!items.length && !(typeof reply?.reply === 'string' && reply.reply.trim()))
        say('assistant', t('assistant.unknownFallback'))
    } catch (failure) {
      if (!auth.isAccountScopeCurrent(scope)) return
      const { text: shown, retry } = failureOf(failure)
      const words = 'key' in shown ? t(`assistant.failure.${shown.key}`) : shown.message
      say('assistant', words, { failure: shown, retryText: retry ? text : undefined })
    } finally {
      sending.value = false
    }
  }

  function cardsMessage(messageId: number) {
    const message = messages.value.find((m) => m.id === messageId)
    return message && message.kind === 'cards' ? message : null
  }

  function updateCard(messageId: number, cardId: number, change: (card: Card) => Card) {
    const message = cardsMessage(messageId)
    if (!message) return
    message.cards = message.cards.map((card) =>
      card.id === cardId && card.status === 'pending' ? change(card) : card,
    )
  }

  const switchType = (m: number, c: number, type: 'record' | 'todo') =>
    updateCard(m, c, (card) => retype(card, type))
  const toggleTag = (m: number, c: number, name: string) => updateCard(m, c, (card) => toggleChip(card, name))
  const dropTag = (m: number, c: number, name: string) => updateCard(m, c, (card) => removeChip(card, name))
  const cancelCard = (m: number, c: number) => updateCard(m, c, (card) => ({ ...card, status: 'cancelled' }))

  /** Saves one card; true when saved. The todo-change signal is the caller's. */
  async function saveCard(card: Card): Promise<void> {
    const writers = assistantWriters()
    const missing = tagsToAdd(card.selected, writers.library())
    if (missing.length) await writers.addTags(missing).catch(() => undefined)
    if (card.type === 'record') {
      await writers.saveRecord(
        recordBody(card, (wall) => writers.toInstant(wall), {
          missing: t('assistant.save.missingTime'),
          unreadable: (value) => t('assistant.save.unreadableTime') + value,
        }),
      )
    } else {
      await writers.saveTodo(todoBody(card))
    }
  }

  const targetOf = (card: Card) =>
    t(
      card.type === 'record'
        ? 'assistant.target.record'
        : card.type === 'todo'
          ? 'assistant.target.todo'
          : 'assistant.target.inbox',
    )

  async function confirmCard(messageId: number, cardId: number): Promise<void> {
    const message = cardsMessage(messageId)
    const card = message?.cards.find((c) => c.id === cardId)
    if (!message || !card || card.status !== 'pending' || message.confirming || blockingProblem(card)) return
    message.confirming = true
    try {
      await saveCard(card)
      updateCard(messageId, cardId, (c) => ({ ...c, status: 'confirmed' }))
      if (card.type !== 'record') assistantWriters().announceTodoChange(auth.user?.id ?? null)
      say('assistant', t('assistant.savedTo', { target: targetOf(card) }))
    } catch (failure) {
      say(
        'assistant',
        t('assistant.saveFailed', {
          msg: failure instanceof CardSaveError ? failure.message : errorText(failure),
        }),
      )
    } finally {
      message.confirming = false
    }
  }

  async function confirmAll(messageId: number): Promise<void> {
    const message = cardsMessage(messageId)
    if (!message || message.confirming) return
    message.confirming = true
    let ok = 0
    let failed = 0
    let skipped = 0
    let todoSaved = false
    try {
      for (const card of message.cards.filter((c) => c.status === 'pending')) {
        if (blockingProblem(card)) {
          skipped++
          continue
        }
        try {
          await saveCard(card)
          updateCard(messageId, card.id, (c) => ({ ...c, status: 'confirmed' }))
          ok++
          if (card.type !== 'record') todoSaved = true
        } catch {
          failed++
        }
      }
    } finally {
      message.confirming = false
    }
    if (todoSaved) assistantWriters().announceTodoChange(auth.user?.id ?? null)
    if (failed) say('assistant', t('assistant.bulk.someFailed', { ok, failed }))
    else if (skipped) say('assistant', t('assistant.bulk.someSkipped', { ok, skipped }))
    else say('assistant', tn('assistant.bulk.allSaved', ok))
  }

  function cancelAll(messageId: number) {
    const message = cardsMessage(messageId)
    if (!message) return
    message.cards = message.cards.map((card) =>
      card.status === 'pending' ? { ...card, status: 'cancelled' } : card,
    )
  }

  // The conversation belongs to the account that had it.
  function reset() {
    messages.value = []
    input.value = ''
    greeted = false
    isOpen.value = false
  }

  return {
    enabled,
    isOpen,
    messages,
    input,
    sending,
    setEnabled,
    open,
    close,
    send,
    switchType,
    toggleTag,
    dropTag,
    cancelCard,
    confirmCard,
    confirmAll,
    cancelAll,
    reset,
  }
})
