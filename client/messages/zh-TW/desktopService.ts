import type { MessageTree } from '../types'

export default {
  desktopService: {
    title: '本機服務無法使用',
    portTaken:
      '連接埠 3000 已被另一個程式佔用，它無法證明自己是這台電腦上你的栗舟服務。為了保護你的密碼與登入資訊，應用程式不會向它傳送任何請求。',
    failed: '本機服務未能啟動：{detail}',
    consequence:
      '栗舟目前在沒有本機服務的情況下執行：暫時無法登入，本機的記錄與待辦也讀取不到，但資料都還在。關閉佔用連接埠的程式或排除問題後，請重新啟動栗舟。',
    dismiss: '知道了',
  },
} satisfies MessageTree
