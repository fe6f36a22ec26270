// The lists of the tag selector. Archived tags stay out of every list, also when the service
// still reports them among the frequent or recent ones.

import { tagLibraryOf } from '@/tags/suggestions'

export const QUICK_LIST_LIMIT = 8

export interface TagChoiceInput {
  library: readonly string[]
  archived: readonly string[]
  frequent: readonly string[]
  recent: readonly string[]
  query: string
}

export interface TagChoices {
  frequent: string[]
  recent: string[]
  /** The library filtered by the query, in library order. */
  library: string[]
  /** The library has tags that may be offered at all. */
  hasLibrary: boolean
}

export function tagChoices(input: TagChoiceInput): TagChoices {
  const archived = new Set(input.archived)
  const library = tagLibraryOf({ customTags: [...input.library], archivedTags: [...input.archived] })
  const quick = (list: readonly string[]) =>
    [...new Set(list)].filter((tag) => tag && !archived.has(tag)).slice(0, QUICK_LIST_LIMIT)
  const needle = input.query.trim().replace(/^#/, '').toLowerCase()
  return {
    frequent: quick(input.frequent),
    recent: quick(input.recent),
    library: needle ? library.filter((tag) => tag.toLowerCase().includes(needle)) : library,
    hasLibrary: library.length > 0,
  }
}
