/** The user's style preferences for AI diary summaries and weekly drafts. */

export const TONES = ['default', 'warm', 'plain', 'encouraging', 'sharp'] as const
export const LENGTHS = ['default', 'short', 'medium', 'long'] as const
export const PERSONS = ['default', 'first', 'second'] as const
export const CUSTOM_MAX = 300

export type SummaryKind = 'daily' | 'weekly'

export interface SummaryPrefs {
  tone: (typeof TONES)[number]
  length: (typeof LENGTHS)[number]
  person: (typeof PERSONS)[number]
  custom: string
}

export type AiSummaryPrefs = Record<SummaryKind, SummaryPrefs>

export function defaultPrefs(): SummaryPrefs {
  return { tone: 'default', length: 'default', person: 'default', custom: '' }
}

function oneOf<T extends string>(values: readonly T[], value: unknown): T {
  return values.includes(value as T) ? (value as T) : values[0]
}

export function normalisePrefs(value: unknown): SummaryPrefs {
  const source = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {}
  return {
    tone: oneOf(TONES, source.tone),
    length: oneOf(LENGTHS, source.length),
    person: oneOf(PERSONS, source.person),
    custom: typeof source.custom === 'string' ? Array.from(source.custom).slice(0, CUSTOM_MAX).join('') : '',
  }
}

export function normaliseAllPrefs(value: unknown): AiSummaryPrefs {
  const source = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {}
  return { daily: normalisePrefs(source.daily), weekly: normalisePrefs(source.weekly) }
}

export function isCustomised(prefs: SummaryPrefs): boolean {
  return (
    prefs.tone !== 'default' ||
    prefs.length !== 'default' ||
    prefs.person !== 'default' ||
    prefs.custom.trim() !== ''
  )
}
