/**
 * What a status-board card shows beyond the row's labels: its description cut into text and
 * web links, and all its subtasks at every depth. Pure; worked out once per card list.
 */
import type { Todo, TodoStatus } from '../types'

export interface TextPart {
  text: string
  /** Set only for an http or https address; everything else stays plain text. */
  href?: string
}

// An address runs to the next blank, angle bracket or quote, or to Chinese or full-width text that
// follows it without a space; closing punctuation is trimmed after.
const ADDRESS = /(?<![\w/])https?:\/\/[^\s<>"'`\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]+/giu
const TRAILING = /[.,;:!?)\]}'"’”。，；：！？、）】》…]+$/u

function safeHref(candidate: string): string | null {
  try {
    const url = new URL(candidate)
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null
  } catch {
    return null
  }
}

/** The description as text parts; adjacent text stays one part. */
export function linkParts(description: string | null | undefined): TextPart[] {
  const text = description ?? ''
  if (!text.trim()) return []
  const parts: TextPart[] = []
  const pushText = (value: string) => {
    if (!value) return
    const last = parts[parts.length - 1]
    if (last && !last.href) last.text += value
    else parts.push({ text: value })
  }
  let at = 0
  for (const match of text.matchAll(ADDRESS)) {
    const raw = match[0]
    const address = raw.replace(TRAILING, '')
    const href = safeHref(address)
    const start = match.index ?? 0
    pushText(text.slice(at, start))
    if (href) parts.push({ text: address, href })
    else pushText(address)
    at = start + address.length
  }
  pushText(text.slice(at))
  return parts
}

export interface CardSubtask {
  todo: Todo
  /** 0 for a direct subtask. */
  depth: number
  status: TodoStatus
}

export interface CardSubtasks {
  rows: CardSubtask[]
  done: number
}

/** Every subtask under a card, depth first in the tree's order, with how many are completed. */
export function cardSubtasks(todo: Todo): CardSubtasks {
  const rows: CardSubtask[] = []
  let done = 0
  const seen = new Set<number>([todo.id])
  const walk = (children: readonly Todo[] | undefined, depth: number) => {
    for (const child of children ?? []) {
      // A malformed tree must not loop.
      if (seen.has(child.id)) continue
      seen.add(child.id)
      const status = child.status ?? 'pending'
      if (status === 'completed') done += 1
      rows.push({ todo: child, depth, status })
      walk(child.children, depth + 1)
    }
  }
  walk(todo.children, 0)
  return { rows, done }
}
