// Tag path rules shared by records, todos, quick buttons and the tag page: how a typed or chosen
// path is normalised, which new paths are acceptable, and how paths become a record's tag fields.

/** One tag path of a record, split into its levels. */
export interface HierarchicalTag {
  full: string
  primary: string
  secondary?: string
  tertiary?: string
}

/** The tag fields of a record, and the paths the user's library does not hold yet. */
export interface RecordTagFields {
  tags: string[]
  hierarchicalTags: HierarchicalTag[]
  newTags: string[]
}

export const TAG_MAX_LEVELS = 3
export const TAG_LEVEL_MAX_LENGTH = 20
export const TAG_PATH_MAX_LENGTH = 60
export const RECORD_MAX_TAGS = 10

const GENERATED_TAG_LIMIT = 3
const GENERATED_ENTRY_LIMIT = 5
const TYPED_TAG_WEIGHT = 25
const LIBRARY_MATCH_WEIGHT = 15

/** Characters as the user counts them (a character outside the BMP is one, not two). */
export function charCount(text: string): number {
  let count = 0
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i)
    if (code < 0xdc00 || code > 0xdfff) count += 1
  }
  return count
}

function trimmedSegments(path: string): string[] {
  return path.split('/').map((segment) => segment.trim())
}

/** The form a path is stored in the library: trimmed levels, no empty ones, at most three. */
export function normalizeLibraryPath(path: string): string {
  return trimmedSegments(path)
    .filter((segment) => segment !== '')
    .slice(0, TAG_MAX_LEVELS)
    .join('/')
}

/** Non-empty levels of a typed path, before the library cuts it to three. */
export function countLibraryLevels(path: string): number {
  return trimmedSegments(path).filter((segment) => segment !== '').length
}

/**
 * The form a chosen chip takes on a record. Empty levels and extra levels are kept on purpose:
 * the library rule applies only when the path is stored.
 */
export function normalizeChipPath(chip: string): string {
  return trimmedSegments(chip.trim().replace(/^[#＃]+/, '')).join('/')
}

/** Whether a path typed as a new tag in the record editor may be created. */
export function isValidNewTagPath(typed: string): boolean {
  // One leading "#" is how tags are typed; any other "#" is a second tag run into this one.
  const path = typed.trim().replace(/^[#＃]/, '')
  if (path === '' || /[#＃\r\n]/.test(path) || charCount(path) > TAG_PATH_MAX_LENGTH) return false
  const segments = trimmedSegments(path)
  return (
    segments.length <= TAG_MAX_LEVELS &&
    segments.every((segment) => segment !== '' && charCount(segment) <= TAG_LEVEL_MAX_LENGTH)
  )
}

export function exceedsRecordTagLimit(count: number): boolean {
  return count > RECORD_MAX_TAGS
}

/** Splits a path into its levels; the third entry keeps every further level. */
export function toHierarchicalTag(path: string): HierarchicalTag {
  const segments = path.split('/')
  const tag: HierarchicalTag = { full: path, primary: segments[0] }
  if (segments.length > 1) tag.secondary = segments[1]
  if (segments.length > 2) tag.tertiary = segments.slice(2).join('/')
  return tag
}

/** Every ancestor of a path and the path itself, shortest first. */
export function tagPathPrefixes(path: string): string[] {
  const segments = path.split('/')
  return segments.map((_, index) => segments.slice(0, index + 1).join('/'))
}

function distinct(values: Iterable<string>): string[] {
  return [...new Set(values)]
}

/** Tag fields of a record from the chips the user chose. */
export function deriveRecordTags(chosen: readonly string[], customTags: readonly string[]): RecordTagFields {
  const paths = distinct(chosen.map(normalizeChipPath).filter((path) => path !== ''))
  const hierarchicalTags = paths.map(toHierarchicalTag)
  const library = new Set(customTags.map(normalizeLibraryPath))
  const newTags = distinct(paths.flatMap(tagPathPrefixes).filter((prefix) => !library.has(prefix)))
  return { tags: distinct(hierarchicalTags.map((tag) => tag.primary)), hierarchicalTags, newTags }
}

const TYPED_TAG = /#([^#\s]+)/g

/**
 * Tag fields of a record from free text: "#path" tags as typed, else the library paths the text
 * mentions. Used where chips are joined into one line of text.
 */
export function generateTags(text: string, customTags: readonly string[]): RecordTagFields {
  if (text.trim() === '') return { tags: [], hierarchicalTags: [], newTags: [] }

  const entries: HierarchicalTag[] = []
  const candidates: { name: string; weight: number }[] = []
  const newTags: string[] = []
  const seenFull = new Set<string>()
  const hasCandidate = (name: string) => candidates.some((candidate) => candidate.name === name)

  for (const match of text.matchAll(TYPED_TAG)) {
    const full = match[1]
    const segments = trimmedSegments(full).filter((segment) => segment !== '')
    if (segments.length === 0 || seenFull.has(full)) continue
    seenFull.add(full)
    const [primary, secondary, tertiary] = segments
    const entry: HierarchicalTag = { full, primary }
    if (secondary !== undefined) entry.secondary = secondary
    if (tertiary !== undefined) entry.tertiary = tertiary
    entries.push(entry)
    if (!hasCandidate(primary)) candidates.push({ name: primary, weight: TYPED_TAG_WEIGHT })
    const known = customTags.some((path) => path === full || path.split('/')[0].trim() === primary)
    if (!known && !newTags.includes(full)) newTags.push(full)
  }

  if (entries.length === 0) {
    const lowered = text.toLowerCase()
    for (const path of customTags) {
      if (path.trim() === '' || seenFull.has(path) || !lowered.includes(path.toLowerCase())) continue
      seenFull.add(path)
      entries.push({ full: path, primary: path })
      if (!hasCandidate(path)) candidates.push({ name: path, weight: LIBRARY_MATCH_WEIGHT })
    }
  }

  candidates.sort((a, b) => b.weight - a.weight)
  return {
    tags: candidates.slice(0, GENERATED_TAG_LIMIT).map((candidate) => candidate.name),
    hierarchicalTags: entries.slice(0, GENERATED_ENTRY_LIMIT),
    newTags,
  }
}

/** The parts of a record that carry tags, in either record form. */
export interface TaggedRecord {
  tags?: readonly string[] | null
  hierarchicalTags?: readonly HierarchicalTag[] | null
}

/** The tags a view shows for a record: full paths first, then plain tags not already covered. */
export function recordTagList(record: TaggedRecord): string[] {
  const hierarchical = record.hierarchicalTags ?? []
  const covered = new Set(hierarchical.flatMap((tag) => [tag.full, tag.primary]))
  return distinct([
    ...hierarchical.map((tag) => tag.full),
    ...(record.tags ?? []).filter((tag) => !covered.has(tag)),
  ])
}

/** The tag that decides a record's colour and its group in time shares. */
export function recordMainTag(record: TaggedRecord): string | null {
  const first = record.hierarchicalTags?.[0]
  if (first) return first.primary || first.full.split('/')[0]
  const plain = record.tags?.[0]
  return plain ? plain.split('/')[0] : null
}
