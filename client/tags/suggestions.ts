/**
 * Tag suggestions for a text the user is writing, from what they tagged similar texts with
 * before (the tag memory) and from their tag library, and the "#" completion of a tag name at
 * the caret. Only tags of the library are ever offered.
 */
import { onApiWindowEvent, TAG_HISTORY_CHANGED_EVENT } from '@/core/api/windowEvents'
import { tagsApi, type TagMemorySample } from './api'
import { subscribeTodosChanged } from '@/core/api/todoChanges'

export type { TagMemorySample }

export const SUGGESTION_LIMIT = 3
export const FALLBACK_LIMIT = 5
export const TAKEN_LIMIT = 10
export const SAMPLE_LIMIT = 300
export const NORMALISED_MAX_LENGTH = 240
export const SIMILARITY_THRESHOLD = 0.46
export const EXACT_SCORE = 10
export const LIBRARY_SCORE = 0.55

// ----- the library -----

export interface TagLibrarySettings {
  customTags?: unknown
  archivedTags?: unknown
}

function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : []
}

/** The signed-in user's tags that may be offered: `customTags` without the archived ones. */
export function tagLibraryOf(settings: TagLibrarySettings | null | undefined): string[] {
  const archived = new Set(stringList(settings?.archivedTags))
  return [...new Set(stringList(settings?.customTags))].filter((tag) => tag && !archived.has(tag))
}

// ----- text -----

const HASHTAG_IN_TEXT = /#[^\s#]+/g
const NUMBER_GROUP = /\d{1,4}(?:[:/.-]\d{1,2})*/g
const NOT_A_LETTER = /[^\p{L}]+/gu
const LATIN_RUN = /[a-z]{2,}/g
const HAN_RUN = /\p{Script=Han}+/gu

/** Compatibility-folded, lower-case letters only: hashtags, numbers, dates and times removed. */
export function normaliseTagText(text: string): string {
  const letters = text
    .normalize('NFKC')
    .toLowerCase()
    .replace(HASHTAG_IN_TEXT, ' ')
    .replace(NUMBER_GROUP, ' ')
    .replace(NOT_A_LETTER, ' ')
    .replace(/\s+/g, ' ')
    .trim()
  return Array.from(letters).slice(0, NORMALISED_MAX_LENGTH).join('')
}

/** Latin words of two letters or more, and every overlapping pair of Han characters. */
export function tagTextTokens(normalised: string): Set<string> {
  const tokens = new Set<string>()
  for (const word of normalised.match(LATIN_RUN) ?? []) tokens.add(word)
  for (const run of normalised.match(HAN_RUN) ?? []) {
    const chars = Array.from(run)
    for (let index = 0; index + 1 < chars.length; index += 1) tokens.add(chars[index] + chars[index + 1])
  }
  return tokens
}

/** Tags written in the text as "#tag". */
export function hashtagsIn(text: string): string[] {
  return (text.match(HASHTAG_IN_TEXT) ?? []).map((word) => word.slice(1))
}

function hasLineBreak(text: string): boolean {
  return /[\r\n]/.test(text)
}

// ----- suggestions -----

export type SuggestionSource = 'memory' | 'library'

export interface TagSuggestion {
  tag: string
  score: number
  source: SuggestionSource
  at: number
}

export interface SuggestionInput {
  text: string
  selectedTags: readonly string[]
  library: readonly string[]
  samples: readonly TagMemorySample[]
}

function depthOf(tag: string): number {
  return tag.split('/').length - 1
}

function compareSuggestions(a: TagSuggestion, b: TagSuggestion): number {
  return (
    b.score - a.score ||
    b.at - a.at ||
    depthOf(b.tag) - depthOf(a.tag) ||
    (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0)
  )
}

function lastLevel(tag: string): string {
  const levels = tag.split('/')
  return levels[levels.length - 1]
}

/** Up to three library tags for `text`, best first. */
export function suggestTags({ text, selectedTags, library, samples }: SuggestionInput): TagSuggestion[] {
  if (hasLineBreak(text)) return []
  const normalised = normaliseTagText(text)
  const tokens = tagTextTokens(normalised)
  if (Array.from(normalised).length < 2 || tokens.size === 0) return []

  const taken = new Set([...selectedTags, ...hashtagsIn(text)])
  if (taken.size >= TAKEN_LIMIT) return []
  const candidates = new Set([...new Set(library)].filter((tag) => !taken.has(tag)))

  const usable = samples.slice(0, SAMPLE_LIMIT)
  let exact: TagMemorySample | null = null
  for (const sample of usable) {
    if (normaliseTagText(sample.text) === normalised && (!exact || sample.at > exact.at)) exact = sample
  }

  const scores = new Map<string, TagSuggestion>()
  const offer = (entry: TagSuggestion) => {
    const known = scores.get(entry.tag)
    if (!known || entry.score > known.score || (entry.score === known.score && entry.at > known.at)) {
      scores.set(entry.tag, entry)
    }
  }

  for (const sample of exact ? [exact] : usable) {
    let score = EXACT_SCORE
    if (!exact) {
      const sampleTokens = tagTextTokens(normaliseTagText(sample.text))
      let shared = 0
      for (const token of tokens) if (sampleTokens.has(token)) shared += 1
      const total = tokens.size + sampleTokens.size
      score = (2 * shared) / (total || 1)
      if (score < SIMILARITY_THRESHOLD || shared < Math.min(2, tokens.size)) continue
    }
    for (const tag of sample.tags) {
      if (candidates.has(tag)) offer({ tag, score, source: 'memory', at: sample.at })
    }
  }

  for (const tag of candidates) {
    if (scores.has(tag)) continue
    const level = normaliseTagText(lastLevel(tag))
    if (Array.from(level).length >= 2 && normalised.includes(level)) {
      scores.set(tag, { tag, score: LIBRARY_SCORE, source: 'library', at: 0 })
    }
  }

  const ordered = [...scores.values()].sort(compareSuggestions)
  // A broad tag gives way to one of its own descendants that fits at least as well.
  const narrowed = ordered.filter(
    (entry) => !ordered.some((other) => other.tag.startsWith(`${entry.tag}/`) && other.score >= entry.score),
  )
  return narrowed.slice(0, SUGGESTION_LIMIT)
}

export interface FallbackInput {
  text: string
  selectedTags: readonly string[]
  library: readonly string[]
  fallbackTags: readonly string[]
  signedIn: boolean
  hasSuggestions: boolean
}

/** Frequent tags shown when nothing is suggested. */
export function fallbackTagsFor(input: FallbackInput): string[] {
  if (input.hasSuggestions || hasLineBreak(input.text) || !input.signedIn) return []
  const library = new Set(input.library)
  const chosen = new Set(input.selectedTags)
  const written = new Set(hashtagsIn(input.text))
  return [...new Set(input.fallbackTags)]
    .filter((tag) => library.has(tag) && !chosen.has(tag) && !written.has(tag))
    .slice(0, FALLBACK_LIMIT)
}

// ----- the memory of the window -----

export const MEMORY_REUSE_MS = 60_000
export const MEMORY_CACHE_LIMIT = 8
export const MEMORY_REQUEST_TIMEOUT_MS = 8_000

/** "userId|token", or null when either is missing. */
export function memoryIdentityKey(
  userId: number | null | undefined,
  token: string | null | undefined,
): string | null {
  return typeof userId === 'number' && token ? `${userId}|${token}` : null
}

/** Samples of a reply: the first 300, of the right shape only. */
export function validSamples(data: unknown): TagMemorySample[] {
  const samples = (data as { samples?: unknown } | null | undefined)?.samples
  if (!Array.isArray(samples)) return []
  return samples.slice(0, SAMPLE_LIMIT).filter((sample): sample is TagMemorySample => {
    const entry = sample as Partial<TagMemorySample> | null
    return (
      typeof entry?.text === 'string' &&
      Array.isArray(entry.tags) &&
      entry.tags.every((tag) => typeof tag === 'string') &&
      typeof entry.at === 'number' &&
      Number.isFinite(entry.at)
    )
  })
}

export type TagMemoryFetcher = (token: string) => Promise<TagMemorySample[]>

async function fetchFromService(token: string): Promise<TagMemorySample[]> {
  const body = await tagsApi.getTagMemory({
    headers: { Authorization: `Bearer ${token}` },
    timeout: MEMORY_REQUEST_TIMEOUT_MS,
    // A fresh address each time keeps any HTTP cache out of the way.
    params: { _: Date.now() },
  })
  if (body?.success !== true) throw new Error('tag memory refused')
  return validSamples(body.data)
}

interface MemoryEntry {
  samples: Promise<TagMemorySample[]>
  requestedAt: number
}

/** The window's memory cache: one request per identity, reused for a minute. */
export function createTagMemoryCache(
  fetcher: TagMemoryFetcher = fetchFromService,
  now: () => number = Date.now,
) {
  const entries = new Map<string, MemoryEntry>()
  let generation = 0

  function clear(): void {
    entries.clear()
    generation += 1
  }

  function load(identity: string | null): Promise<TagMemorySample[]> {
    if (!identity) return Promise.resolve([])
    const known = entries.get(identity)
    if (known && now() - known.requestedAt < MEMORY_REUSE_MS) return known.samples
    if (!known && entries.size >= MEMORY_CACHE_LIMIT) clear()
    const startedIn = generation
    const token = identity.slice(identity.indexOf('|') + 1)
    const entry: MemoryEntry = {
      requestedAt: now(),
      samples: fetcher(token).then(
        (samples) => (startedIn === generation ? samples : []),
        () => {
          if (entries.get(identity) === entry) entries.delete(identity)
          return []
        },
      ),
    }
    entries.set(identity, entry)
    return entry.samples
  }

  return { load, clear, size: () => entries.size }
}

export type TagMemoryCache = ReturnType<typeof createTagMemoryCache>

/** Shared by every suggestion strip of the window. */
export const tagMemoryCache = createTagMemoryCache()

// ----- "#" completion -----

export interface CompletionQuery {
  /** Index of the "#" in the text. */
  hashIndex: number
  query: string
}

/** The tag name being typed before the caret, or null when the caret is not in one. */
export function completionQueryAt(text: string, caret: number): CompletionQuery | null {
  const before = text.slice(0, caret)
  const hashIndex = before.lastIndexOf('#')
  if (hashIndex < 0) return null
  const query = before.slice(hashIndex + 1)
  if (/\s/.test(query)) return null
  return { hashIndex, query }
}

export interface CompletionRecord {
  tags?: readonly string[]
  hierarchicalTags?: readonly { primary?: string; secondary?: string; tertiary?: string }[]
}

/** How often each tag is used by the loaded records: hierarchical paths first, else plain tags. */
export function tagUseCounts(records: readonly CompletionRecord[]): Map<string, number> {
  const counts = new Map<string, number>()
  for (const record of records) {
    const hierarchical = (record.hierarchicalTags ?? [])
      .map((tag) => [tag.primary, tag.secondary, tag.tertiary].filter((level) => level).join('/'))
      .filter(Boolean)
    const tags = hierarchical.length ? hierarchical : (record.tags ?? []).filter(Boolean)
    for (const tag of tags) counts.set(tag, (counts.get(tag) ?? 0) + 1)
  }
  return counts
}

/** Library tags containing `query` (any case), most used first. */
export function completionCandidates(
  query: string,
  library: readonly string[],
  counts: ReadonlyMap<string, number>,
): string[] {
  const inLibrary = new Set(library)
  const needle = query.toLowerCase()
  return [...new Set([...counts.keys(), ...library])]
    .filter((tag) => inLibrary.has(tag))
    .map((tag, index) => ({ tag, index, count: counts.get(tag) ?? 0 }))
    .sort((a, b) => b.count - a.count || a.index - b.index)
    .map((entry) => entry.tag)
    .filter((tag) => tag.toLowerCase().includes(needle))
}

/** The text with the typed "#query" replaced by "#tag " and the caret after the blank. */
export function insertCompletion(
  text: string,
  caret: number,
  hashIndex: number,
  tag: string,
): { text: string; caret: number } {
  const inserted = `#${tag} `
  return { text: text.slice(0, hashIndex) + inserted + text.slice(caret), caret: hashIndex + inserted.length }
}

export const COMPLETION_MAX_WIDTH = 360
export const COMPLETION_MAX_HEIGHT = 242
export const COMPLETION_GAP = 6
export const COMPLETION_EDGE = 12
export const COMPLETION_BOTTOM_MARGIN = 8

export interface Box {
  left: number
  top: number
  bottom: number
  width: number
}

/** Where the list sits: under the field, or above it when it would pass the bottom edge. */
export function completionPlacement(
  field: Box,
  listHeight: number,
  viewport: { width: number; height: number },
): { left: number; top: number; width: number } {
  const width = Math.min(COMPLETION_MAX_WIDTH, viewport.width - 2 * COMPLETION_EDGE)
  const height = Math.min(listHeight, COMPLETION_MAX_HEIGHT)
  const below = field.bottom + COMPLETION_GAP
  const top =
    below + height > viewport.height - COMPLETION_BOTTOM_MARGIN ? field.top - COMPLETION_GAP - height : below
  const left = Math.max(COMPLETION_EDGE, Math.min(field.left, viewport.width - COMPLETION_EDGE - width))
  return { left, top, width }
}

// ----- keeping a strip's samples current -----

export const MEMORY_DEBOUNCE_MS = 250

/** A record was saved (new tag history) or a todo changed: the memory may be stale. */
export const defaultTagChangeSources: readonly ((refetch: () => void) => () => void)[] = [
  (refetch) => onApiWindowEvent(TAG_HISTORY_CHANGED_EVENT, refetch),
  (refetch) => subscribeTodosChanged(refetch),
]

export interface TagMemoryFeedOptions {
  cache?: TagMemoryCache
  onSamples: (samples: TagMemorySample[]) => void
  /** Subscriptions to "something was tagged": each gets the refetch and returns its unsubscribe. */
  changeSources?: readonly ((refetch: () => void) => () => void)[]
}

/**
 * Keeps one strip's samples for the current identity and text: a new identity drops the samples
 * and fetches at once, a new text fetches 250 ms after the last keystroke, and only the latest
 * fetch for the still-current identity is used.
 */
export function createTagMemoryFeed(options: TagMemoryFeedOptions) {
  const cache = options.cache ?? tagMemoryCache
  let identity: string | null = null
  let text = ''
  let sequence = 0
  let timer: ReturnType<typeof setTimeout> | null = null

  function fetchNow(): void {
    const request = ++sequence
    const requestedFor = identity
    void cache.load(requestedFor).then((samples) => {
      if (request === sequence && requestedFor === identity) options.onSamples(samples)
    })
  }

  function stopTimer(): void {
    if (timer) clearTimeout(timer)
    timer = null
  }

  function setIdentity(next: string | null): void {
    if (next === identity) return
    const hadIdentity = identity !== null
    identity = next
    stopTimer()
    options.onSamples([])
    if (hadIdentity) cache.clear()
    fetchNow()
  }

  function setText(next: string): void {
    if (next === text) return
    text = next
    stopTimer()
    if (!identity || next.trim().length < 2) return
    timer = setTimeout(() => {
      timer = null
      fetchNow()
    }, MEMORY_DEBOUNCE_MS)
  }

  function refetch(): void {
    cache.clear()
    options.onSamples([])
    fetchNow()
  }

  const unsubscribes = (options.changeSources ?? defaultTagChangeSources).map((subscribe) =>
    subscribe(refetch),
  )

  return {
    setIdentity,
    setText,
    refetch,
    dispose() {
      stopTimer()
      sequence += 1
      for (const unsubscribe of unsubscribes) unsubscribe()
    },
  }
}
