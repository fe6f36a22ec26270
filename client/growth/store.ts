// The `growth` store: the last overview the service sent that passed the check, kept for 60 s so
// that the todo page and the achievements page do not ask twice in a row, and the level-up
// dialog. A failed refresh keeps the old overview; a reply for another account than the one that
// asked is dropped. Growth never blocks a page: claim and switch failures are swallowed.

import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { growthApi } from './api'
import {
  gateProgress as gatesOf,
  poolRatio as poolRatioOf,
  validateOverview,
  type GrowthOverview,
} from './overview'

export const OVERVIEW_CACHE_MS = 60_000

export const useGrowthStore = defineStore('growth', () => {
  const auth = useAuthStore()
  const overview = ref<GrowthOverview | null>(null)
  const loading = ref(false)
  const failed = ref(false)
  const showLevelUp = ref(false)
  // Dismissed with "later": stays closed until the page is loaded again.
  const dismissed = ref(false)
  let fetchedAt = 0
  let ownerKey = ''
  let sequence = 0

  const enabled = computed(() => overview.value?.enabled !== false)
  const poolRatio = computed(() => poolRatioOf(overview.value))
  const gateProgress = computed(() => gatesOf(overview.value))
  const pendingLevelUp = computed(() => overview.value?.pendingLevelUp ?? null)

  function accountKey(): string {
    return `${auth.user?.id ?? ''}:${auth.token ?? ''}`
  }

  // Another account's overview must never show: drop it when the account changes.
  function followAccount() {
    const key = accountKey()
    if (key === ownerKey) return
    ownerKey = key
    overview.value = null
    failed.value = false
    showLevelUp.value = false
    fetchedAt = 0
  }

  async function fetchOverview(force = false): Promise<GrowthOverview | null> {
    followAccount()
    if (!force && overview.value && Date.now() - fetchedAt < OVERVIEW_CACHE_MS) return overview.value
    const scope = auth.captureAccountScope()
    const mine = ++sequence
    loading.value = true
    try {
      const reply = await growthApi.overview()
      if (!auth.isAccountScopeCurrent(scope)) return overview.value
      if (!reply.success || reply.data === undefined || reply.data === null) {
        failed.value = true
        return overview.value
      }
      const accepted = validateOverview(reply.data)
      // An invalid overview is simply not shown; the page then offers to try again.
      if (mine === sequence) overview.value = accepted
      fetchedAt = Date.now()
      failed.value = false
      if (accepted?.pendingLevelUp && accepted.enabled && !dismissed.value) showLevelUp.value = true
      if (!accepted?.pendingLevelUp) showLevelUp.value = false
      return accepted
    } catch {
      if (auth.isAccountScopeCurrent(scope)) failed.value = true
      return overview.value
    } finally {
      if (mine === sequence) loading.value = false
    }
  }

  async function claim(): Promise<void> {
    const event = overview.value?.pendingLevelUp
    if (!event) return
    try {
      await growthApi.claim(event.id)
    } catch {
      // The reload below shows whether it is still pending.
    }
    showLevelUp.value = false
    await fetchOverview(true)
  }

  function dismiss() {
    dismissed.value = true
    showLevelUp.value = false
  }

  async function setEnabled(on: boolean): Promise<boolean> {
    try {
      const reply = await growthApi.toggle(on)
      if (!reply.success) return false
      if (overview.value) overview.value = { ...overview.value, enabled: on, onboarded: true }
      return true
    } catch {
      return false
    }
  }

  // Opening the achievements page is when the user meets growth: from then on a new seal comes with
  // its ceremony (the service hands out earlier ones quietly).
  async function markOnboarded(): Promise<void> {
    if (overview.value?.enabled && overview.value.onboarded === false) await setEnabled(true)
  }

  return {
    overview,
    loading,
    failed,
    showLevelUp,
    enabled,
    poolRatio,
    gateProgress,
    pendingLevelUp,
    fetchOverview,
    claim,
    dismiss,
    setEnabled,
    markOnboarded,
  }
})
