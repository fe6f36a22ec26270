/**
 * The today composer's identity and its per-day local draft. A capture id stays with a moment
 * until its content changes after a save attempt, so pressing save again after a lost reply sends
 * the same id and the service stores the moment once.
 */

const IMAGE_PATH = /^\/uploads\/images\/[A-Za-z0-9_-]+\.(?:jpe?g|png|gif|webp)$/i
export const IMAGES_PER_CAPTURE = 10

/** Image paths only, no repeats, the first ten. */
export function cleanImages(list: unknown): string[] {
  if (!Array.isArray(list)) return []
  const out: string[] = []
  for (const item of list) {
    if (typeof item !== 'string' || !IMAGE_PATH.test(item) || out.includes(item)) continue
    out.push(item)
    if (out.length === IMAGES_PER_CAPTURE) break
  }
  return out
}

export function isImagePath(value: unknown): value is string {
  return typeof value === 'string' && IMAGE_PATH.test(value)
}

export function newCaptureId(): string {
  const c = globalThis.crypto as Crypto | undefined
  if (c && typeof c.randomUUID === 'function') return c.randomUUID()
  return `capture-${Date.now()}-${Math.random().toString(36).slice(2, 10)}`
}

export interface ComposerContent {
  text: string
  rawTranscripts: string[]
  images: string[]
}

export function signatureOf(content: ComposerContent): string {
  return JSON.stringify([content.text.trim(), content.rawTranscripts.join('\n'), content.images])
}

export interface StoredComposer extends ComposerContent {
  id: string
  attemptedSignature: string
}

export function draftKey(accountId: string, date: string): string {
  return `qz_today_imprint_draft_${accountId || 'local'}_${date}`
}
export function voicePendingKey(accountId: string, date: string): string {
  return `qz_imprint_voice_pending_${accountId || 'local'}_${date}`
}

export function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}
export function writeStored(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key)
    else localStorage.setItem(key, value)
  } catch {
    // A full or blocked storage only loses the local copy.
  }
}

export function readComposer(key: string): Partial<StoredComposer> {
  const text = readStored(key)
  if (!text) return {}
  try {
    const data = JSON.parse(text) as Record<string, unknown>
    const parts = ['happened', 'insight', 'next']
      .map((field) => data[field])
      .filter((part): part is string => typeof part === 'string' && part.trim() !== '')
    return {
      text: parts.join('\n'),
      rawTranscripts: Array.isArray(data.rawTranscripts)
        ? data.rawTranscripts.filter((item): item is string => typeof item === 'string')
        : [],
      images: cleanImages(data.images),
      id: typeof data.id === 'string' && data.id && data.id.length <= 100 ? data.id : undefined,
      attemptedSignature: typeof data.attemptedSignature === 'string' ? data.attemptedSignature : '',
    }
  } catch {
    return {}
  }
}

export function writeComposer(key: string, composer: StoredComposer): void {
  if (!composer.text.trim() && composer.images.length === 0) {
    writeStored(key, null)
    return
  }
  writeStored(
    key,
    JSON.stringify({
      happened: composer.text,
      insight: '',
      next: '',
      id: composer.id,
      images: composer.images,
      rawTranscripts: composer.rawTranscripts,
      attemptedSignature: composer.attemptedSignature,
    }),
  )
}
