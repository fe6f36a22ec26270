/** Words the service proposed from dictations, kept per account until the person confirms them. */
import { readStored, writeStored } from './composerDraft'

const MAX = 30

const key = (accountId: string) => `qz_voice_word_candidates_${accountId}`

function cleaned(words: readonly unknown[]): string[] {
  const out: string[] = []
  for (const word of words) {
    if (typeof word !== 'string') continue
    const term = word.trim()
    const size = [...term].length
    if (size < 2 || size > 30 || out.includes(term)) continue
    out.push(term)
    if (out.length === MAX) break
  }
  return out
}

export function readCandidates(accountId: string): string[] {
  const text = readStored(key(accountId))
  if (!text) return []
  try {
    const list = JSON.parse(text) as unknown
    return Array.isArray(list) ? cleaned(list) : []
  } catch {
    return []
  }
}

export function mergeCandidates(accountId: string, words: readonly string[]): string[] {
  const list = cleaned([...words, ...readCandidates(accountId)])
  writeStored(key(accountId), JSON.stringify(list))
  return list
}

export function removeCandidate(accountId: string, word: string): string[] {
  const list = readCandidates(accountId).filter((term) => term !== word.trim())
  writeStored(key(accountId), JSON.stringify(list))
  return list
}
