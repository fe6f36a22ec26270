import { useAuthStore } from '@/core/auth/store'

/** Adds each tag the library lacks (with its parent paths) before a todo carrying it is saved. */
export async function ensureLibraryTags(tags: readonly string[]): Promise<void> {
  const auth = useAuthStore()
  for (const tag of tags) {
    const library = auth.user?.settings?.customTags
    if (Array.isArray(library) && library.includes(tag)) continue
    try {
      await auth.createTag(tag)
    } catch (failure) {
      // The todo still carries the tag; the library catches up the next time it is added.
      console.error('[todos] adding a tag to the library failed:', failure)
    }
  }
}
