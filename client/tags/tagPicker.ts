/**
 * The lists and notes of the tag picker dialog: which tags it offers, in which order, and what
 * a typed path would create. Pure, shared by every editor that picks tag paths.
 */

export const PICKER_TAG_LIMIT = 10

function unique(lists: readonly (readonly string[])[]): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const list of lists)
    for (const tag of list) {
      if (typeof tag !== 'string' || !tag.trim() || seen.has(tag)) continue
      seen.add(tag)
      out.push(tag)
    }
  return out
}

export interface PickerLibraryInput {
  loaded: readonly string[]
  customTags: readonly string[]
  frequent: readonly string[]
  recent: readonly string[]
  chosen: readonly string[]
  archived?: readonly string[]
}

/** The union of the tags the picker knows, in this order, without repeats or archived tags. */
export function pickerLibrary(input: PickerLibraryInput): string[] {
  const archived = new Set(input.archived ?? [])
  return unique([input.loaded, input.customTags, input.frequent, input.recent, input.chosen]).filter(
    (tag) => !archived.has(tag),
  )
}

/** Substring match ignoring case; an empty query keeps everything. */
export function filterTags(tags: readonly string[], query: string): string[] {
  const needle = query.trim().toLowerCase()
  return needle ? tags.filter((tag) => tag.toLowerCase().includes(needle)) : [...tags]
}

const collator = new Intl.Collator('zh-CN')

/** The full library as listed: by colour text, then by name in Chinese collation. */
export function orderByColourAndName(
  tags: readonly string[],
  colours: Readonly<Record<string, string | undefined>>,
): string[] {
  return [...tags].sort((a, b) => {
    const byColour = (colours[a] ?? '').localeCompare(colours[b] ?? '')
    return byColour || collator.compare(a, b)
  })
}

/** 1, 2 or 3: the number of "/" plus one, capped at three. */
export function tagLevel(path: string): number {
  return Math.min(3, path.split('/').length)
}

/** The parent paths of `path` that the library lacks (for a/b/c: a and a/b). */
export function missingParents(path: string, library: readonly string[]): string[] {
  const known = new Set(library)
  const parts = path.split('/')
  const parents: string[] = []
  for (let depth = 1; depth < parts.length; depth += 1) {
    const parent = parts.slice(0, depth).join('/')
    if (!known.has(parent)) parents.push(parent)
  }
  return parents
}

/** The typed text names no library tag exactly (ignoring case): it can be created. */
export function isCreatable(text: string, library: readonly string[]): boolean {
  const typed = text.trim().toLowerCase()
  return Boolean(typed) && !library.some((tag) => tag.toLowerCase() === typed)
}

/** No library tag contains the typed text (ignoring case): "done" creates it first. */
export function isUnknownText(text: string, library: readonly string[]): boolean {
  const typed = text.trim().toLowerCase()
  return Boolean(typed) && !library.some((tag) => tag.toLowerCase().includes(typed))
}

/** Toggles a tag; choosing beyond the limit answers null (the caller alerts). */
export function toggleTag(chosen: readonly string[], tag: string): string[] | null {
  if (chosen.includes(tag)) return chosen.filter((entry) => entry !== tag)
  if (chosen.length >= PICKER_TAG_LIMIT) return null
  return [...chosen, tag]
}
