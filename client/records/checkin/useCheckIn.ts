// The record page's check-in: the book of the signed-in user, the canvas marker of the shown day,
// pressing "打卡", the dialog's save, and telling the service in the background.
import { computed, onBeforeUnmount, onMounted, ref, shallowRef, watch, type Ref } from 'vue'
import { t } from '@/core/i18n'
import { useAuthStore } from '@/core/auth/store'
import { toast } from '@/core/toast'
import { todayInZone, instantToWallClock } from '@/core/time/timeZone'
import { checkinApi } from './api'
import {
  bookKey,
  entryOf,
  readBook,
  readQueue,
  saveCheckIn,
  wakePointOf,
  writeQueue,
  type CheckInBook,
  type CheckInError,
  type Meaning,
} from './checkinBook'

const PASSES = 3
const syncing = new Set<number>()

export function useCheckIn(date: Ref<string>, zone: Ref<string>) {
  const auth = useAuthStore()
  const userId = computed(() => (typeof auth.user?.id === 'number' ? auth.user.id : null))
  const book = shallowRef<CheckInBook | null>(null)
  const storageBroken = ref(false)
  const dialogOpen = ref(false)
  const unsynced = ref(false)

  function reload() {
    if (userId.value === null) {
      book.value = null
      return
    }
    const read = readBook(localStorage, userId.value)
    storageBroken.value = read === null
    book.value = read
  }

  const entry = computed(() => (book.value ? entryOf(book.value, date.value) : null))
  const wakePoint = computed(() => wakePointOf(book.value, date.value, zone.value))

  function errorText(error: CheckInError): string {
    return t(`checkin.error.${error}`)
  }

  async function sync(): Promise<void> {
    const id = userId.value
    const token = auth.token
    if (id === null || !token || syncing.has(id)) return
    syncing.add(id)
    try {
      for (let pass = 0; pass < PASSES; pass += 1) {
        const items = readQueue(localStorage, id)
        if (items.length === 0) break
        for (const item of items) {
          if (userId.value !== id || auth.token !== token) return
          try {
            const body = await checkinApi.recordCheckIn(item)
            if (!body.success || body.data?.recorded !== true) continue
          } catch {
            continue
          }
          // Only this item leaves the queue: a newer fact of the same day stays queued.
          writeQueue(
            localStorage,
            id,
            readQueue(localStorage, id).filter(
              (i) => !(i.day === item.day && i.meaning === item.meaning && i.timezone === item.timezone),
            ),
          )
        }
      }
    } finally {
      syncing.delete(id)
      if (userId.value === id) unsynced.value = readQueue(localStorage, id).length > 0
    }
  }

  /** Saves a check-in; on "duplicate" or "changed" the stored entry is shown again for editing. */
  function save(request: { time?: string; meaning?: Meaning; editing?: string }): boolean {
    if (userId.value === null) return false
    const result = saveCheckIn(localStorage, userId.value, {
      day: date.value,
      zone: zone.value,
      now: Date.now(),
      ...request,
    })
    if (!result.ok) {
      toast.error(errorText(result.error))
      if (result.error === 'duplicate' || result.error === 'changed') {
        reload()
        dialogOpen.value = true
      }
      if (result.error === 'storage') storageBroken.value = true
      return false
    }
    book.value = result.book
    toast.success(t('checkin.saved'), { title: t('checkin.title') })
    void sync()
    return true
  }

  /** "打卡": open the day's card, check in at once, or ask. */
  function press(): void {
    reload()
    if (entry.value) {
      dialogOpen.value = true
      return
    }
    const today = todayInZone(zone.value)
    const meaning = book.value?.defaultMeaning ?? 'wake'
    const hour = Number(instantToWallClock(Date.now(), zone.value).slice(11, 13))
    if (!storageBroken.value && date.value === today && (meaning === 'checkin' || hour < 12)) {
      save({ meaning })
      return
    }
    dialogOpen.value = true
  }

  function onStorage(event: StorageEvent) {
    if (userId.value !== null && event.key === bookKey(userId.value)) reload()
  }
  onMounted(() => {
    window.addEventListener('storage', onStorage)
    reload()
    if (userId.value !== null) {
      unsynced.value = readQueue(localStorage, userId.value).length > 0
      if (unsynced.value) void sync()
    }
  })
  onBeforeUnmount(() => window.removeEventListener('storage', onStorage))
  watch(userId, reload)

  return { book, entry, wakePoint, dialogOpen, unsynced, storageBroken, press, save, sync, reload }
}
