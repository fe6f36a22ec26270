/**
 * The tags an editor offers: the library read from the profile when the editor is created, the
 * signed-in user's own list, the frequent and recent tags, and the chosen ones. New paths are
 * saved to the library with their parents.
 */
import { computed, ref, type Ref } from 'vue'
import { authApi } from '@/core/auth/api'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { pickerLibrary } from '@/tags/tagPicker'
import { recentTags } from '@/tags/recentTags'

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : []
}

export function useEditorTags(chosen: Ref<string[]>) {
  const auth = useAuthStore()
  const loaded = ref<string[]>([])

  const library = computed(() =>
    pickerLibrary({
      loaded: loaded.value,
      customTags: texts(auth.user?.settings?.customTags),
      frequent: recentTags.state.frequent,
      recent: recentTags.state.recentlyUsed,
      chosen: chosen.value,
      archived: texts(auth.user?.settings?.archivedTags),
    }),
  )
  const recentTwo = computed(() => recentTags.state.recentlyUsed.slice(0, 2))

  /** Reads the library from the profile; rejects when the service does not answer with it. */
  async function reload(): Promise<string[]> {
    const scope = auth.captureAccountScope()
    const body = await authApi.getMe()
    if (!body?.success || !body.data?.user) throw new Error(t('tagPicker.libraryUnavailable'))
    if (!auth.isAccountScopeCurrent(scope)) throw new Error(t('tagPicker.libraryUnavailable'))
    loaded.value = texts(body.data.user.settings?.customTags)
    return library.value
  }

  /** Puts the path first in the loaded list and saves it (with its parents) when the library lacks it. */
  async function create(path: string): Promise<void> {
    loaded.value = [path, ...loaded.value.filter((tag) => tag !== path)]
    if (texts(auth.user?.settings?.customTags).includes(path)) return
    const reply = await auth.createTag(path)
    loaded.value = texts(reply.customTags)
  }

  function start(): void {
    void recentTags.refresh()
    reload().catch(() => {
      // The library then comes from the signed-in user's own list.
    })
  }

  return { loaded, library, recentTwo, reload, create, start, colours: computed(() => auth.tagColors) }
}
